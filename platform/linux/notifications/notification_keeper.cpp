#include "notification_keeper.h"

namespace orvelle::platform {
namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

QByteArray KeeperRequest::encode() const
{
    KeeperRequestData data;
    data.title = utf8(title);
    data.body = utf8(body);
    if (payload)
        data.payload = utf8(*payload);
    data.launchProgram = utf8(launchProgram);
    data.lifetime = lifetime;
    data.environment = environment;
    return QByteArray::fromStdString(encodeKeeperRequest(data));
}

std::optional<KeeperRequest> KeeperRequest::decode(const QByteArray& bytes)
{
    const std::optional<KeeperRequestData> data =
        decodeKeeperRequest(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!data)
        return std::nullopt;
    KeeperRequest request;
    request.title = fromUtf8(data->title);
    request.body = fromUtf8(data->body);
    if (data->payload)
        request.payload = fromUtf8(*data->payload);
    request.launchProgram = fromUtf8(data->launchProgram);
    request.lifetime = data->lifetime;
    request.environment = data->environment;
    return request;
}

NotificationLaunchArgument takeNotificationLaunchArgument(QStringList arguments)
{
    NotificationLaunchArgument taken;
    // Only where the keeper puts it: right after the program name.
    const QString prefix = QString::fromLatin1(kNotificationPayloadArgumentPrefix);
    if (arguments.size() >= 2 && arguments.at(1).startsWith(prefix)) {
        taken.payload = arguments.at(1).mid(prefix.size());
        arguments.removeAt(1);
    }
    taken.arguments = std::move(arguments);
    return taken;
}

}  // namespace orvelle::platform
