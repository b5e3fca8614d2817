#include "method_channel.h"

#include "sleep.h"

#include <QDataStream>
#include <QIODevice>

#include <chrono>

namespace orvelle::platform {

namespace {

enum Envelope : int { kSuccess = 0, kError = 1 };

int index(BinaryMessenger::Side side)
{
    return side == BinaryMessenger::Side::host ? 0 : 1;
}

BinaryMessenger::Side other(BinaryMessenger::Side side)
{
    return side == BinaryMessenger::Side::host ? BinaryMessenger::Side::core : BinaryMessenger::Side::host;
}

}  // namespace

QByteArray MessageCodec::encode(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << value;
    return bytes;
}

QVariant MessageCodec::decode(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        throw std::runtime_error("malformed channel message");
    return value;
}

void BinaryMessenger::setHandler(Side receiver, const QString& channel, Handler handler)
{
    if (handler)
        handlers_[index(receiver)].insert(channel, std::move(handler));
    else
        handlers_[index(receiver)].remove(channel);
}

QCoro::Task<std::optional<QByteArray>> BinaryMessenger::send(Side sender, QString channel, QByteArray message)
{
    // Let the sender's current step finish first, as a message across a real boundary would.
    co_await platform::sleepFor(std::chrono::milliseconds(0));
    const auto& receivers = handlers_[index(other(sender))];
    const auto it = receivers.constFind(channel);
    if (it == receivers.cend())
        co_return std::nullopt;
    const Handler handler = it.value();
    co_return co_await handler(std::move(message));
}

MethodChannel::MethodChannel(QString name, BinaryMessenger& messenger, BinaryMessenger::Side side)
    : name_(std::move(name)), messenger_(messenger), side_(side)
{
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments)
{
    const QByteArray call = MessageCodec::encode(QVariantList{method, arguments});
    const std::optional<QByteArray> reply = co_await messenger_.send(side_, name_, call);
    if (!reply || reply->isEmpty())
        throw MissingPluginException(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, name_).toStdString());
    const QVariantList envelope = MessageCodec::decode(*reply).toList();
    if (envelope.value(0).toInt() == kError)
        throw PlatformException(envelope.value(1).toString(), envelope.value(2).toString());
    co_return envelope.value(1);
}

void MethodChannel::setMethodCallHandler(CallHandler handler)
{
    if (!handler) {
        messenger_.setHandler(side_, name_, nullptr);
        return;
    }
    messenger_.setHandler(side_, name_, [handler = std::move(handler)](QByteArray message) -> QCoro::Task<QByteArray> {
        MethodCall call;
        QString failure;
        try {
            const QVariantList list = MessageCodec::decode(message).toList();
            if (list.size() != 2)
                throw std::runtime_error("a method call is a name and one argument");
            call = {list.at(0).toString(), list.at(1)};
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            co_return MessageCodec::encode(QVariantList{kError, QStringLiteral("bad-call"), failure});

        std::optional<Result> result;
        try {
            result = co_await handler(call);
        } catch (const PlatformException& e) {
            failure = QString::fromUtf8(e.what());
            co_return MessageCodec::encode(QVariantList{kError, e.code(), failure});
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            co_return MessageCodec::encode(QVariantList{kError, QStringLiteral("error"), failure});
        if (std::holds_alternative<NotImplemented>(*result))
            co_return QByteArray();
        co_return MessageCodec::encode(QVariantList{kSuccess, std::get<QVariant>(*result)});
    });
}

}  // namespace orvelle::platform
