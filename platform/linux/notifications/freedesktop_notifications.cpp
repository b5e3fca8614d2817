#include "freedesktop_notifications.h"

#include "platform/linux/dbus/dbus_answer.h"
#include "platform/notification_service.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

#include <stdexcept>

namespace orvelle::platform {
namespace {

QVariantList argumentsOf(const NotifyCall& call)
{
    QStringList actions;
    for (const std::string& action : call.actions) actions << QString::fromStdString(action);
    QVariantMap hints;
    for (const auto& [name, value] : call.hints)
        hints.insert(QString::fromStdString(name), QString::fromStdString(value));
    return {QString::fromStdString(call.appName),
            uint(call.replacesId),
            QString::fromStdString(call.appIcon),
            QString::fromStdString(call.summary),
            QString::fromStdString(call.body),
            actions,
            hints,
            int(call.expireTimeout)};
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection))
{
    if (!connection_.isConnected())
        return;
    // Any sender is let through to the slots, which accept only the server that took our
    // notifications: a well-known name can be claimed by whoever comes first.
    const QString path = QString::fromLatin1(kNotificationsPath);
    const QString interface = QString::fromLatin1(kNotificationsInterface);
    connection_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(onActionInvoked(QDBusMessage)));
    connection_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                        SLOT(onNotificationClosed(QDBusMessage)));
    connection_.connect(QString(), path, interface, QStringLiteral("ActivationToken"), this,
                        SLOT(onActivationToken(QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(QString::fromLatin1(kNotificationsService), connection_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString&) {
                if (!serverName_.isEmpty() && oldOwner == serverName_)
                    Q_EMIT serverGone();
            });
}

FreedesktopNotifications::~FreedesktopNotifications() = default;

QCoro::Task<QDBusMessage> FreedesktopNotifications::call(QString method, QVariantList arguments)
{
    if (!connection_.isConnected())
        throw NotificationServiceUnavailable("no D-Bus session bus");
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kNotificationsService),
                                                          QString::fromLatin1(kNotificationsPath),
                                                          QString::fromLatin1(kNotificationsInterface), method);
    message.setArguments(arguments);
    auto answer = answerOf(connection_.asyncCall(message, static_cast<int>(kNotificationCallTimeout.count())));
    const QDBusMessage reply = co_await answer;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const std::string name = reply.errorName().toStdString();
        const std::string reason =
            notificationCallFailure(method.toStdString(), name, reply.errorMessage().toStdString());
        if (meansNoNotificationService(name))
            throw NotificationServiceUnavailable(reason);
        throw std::runtime_error(reason);
    }
    co_return reply;
}

QCoro::Task<uint> FreedesktopNotifications::notify(QString title, QString body, std::optional<QString> payload)
{
    std::string text = body.toStdString();
    bool bodyIsMarkup = false;
    if (bodyReadsDifferentlyAsMarkup(text)) {
        const QDBusMessage capabilities = co_await call(QStringLiteral("GetCapabilities"), QVariantList());
        bodyIsMarkup =
            capabilities.arguments().value(0).toStringList().contains(QString::fromLatin1(kBodyMarkupCapability));
    }
    const NotifyCall notify = notifyCallFor(title.toStdString(), std::move(text), payload.has_value(), bodyIsMarkup);
    const QDBusMessage reply = co_await call(QStringLiteral("Notify"), argumentsOf(notify));
    serverName_ = reply.service();
    co_return reply.arguments().value(0).toUInt();
}

QCoro::Task<> FreedesktopNotifications::close(uint id)
{
    try {
        QVariantList arguments;
        arguments << id;
        co_await call(QStringLiteral("CloseNotification"), arguments);
    } catch (const std::exception&) {
        // Already gone, or the server with it.
    }
}

bool FreedesktopNotifications::fromServer(const QDBusMessage& message) const
{
    return !serverName_.isEmpty() && message.service() == serverName_;
}

void FreedesktopNotifications::onActionInvoked(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (!fromServer(message) || arguments.size() < 2)
        return;
    Q_EMIT actionInvoked(arguments.at(0).toUInt(), arguments.at(1).toString());
}

void FreedesktopNotifications::onNotificationClosed(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (!fromServer(message) || arguments.size() < 2)
        return;
    Q_EMIT notificationClosed(arguments.at(0).toUInt(), arguments.at(1).toUInt());
}

void FreedesktopNotifications::onActivationToken(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (!fromServer(message) || arguments.size() < 2)
        return;
    Q_EMIT activationToken(arguments.at(0).toUInt(), arguments.at(1).toString());
}

}  // namespace orvelle::platform
