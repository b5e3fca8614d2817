#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

namespace orvelle::platform {

// The host and the core exchange only encoded bytes: neither shares memory with the other.
class MessageCodec {
public:
    static QByteArray encode(const QVariant& value);
    static QVariant decode(const QByteArray& bytes);  // throws std::runtime_error on malformed bytes
};

// Carries messages between the two ends of the process, host and core. Delivery is always
// asynchronous, on the event loop, as across a real platform boundary.
class BinaryMessenger {
public:
    enum class Side { host, core };
    using Handler = std::function<QCoro::Task<QByteArray>(QByteArray)>;

    void setHandler(Side receiver, const QString& channel, Handler handler);
    // nullopt when the other side has no handler on the channel.
    QCoro::Task<std::optional<QByteArray>> send(Side sender, QString channel, QByteArray message);

private:
    QHash<QString, Handler> handlers_[2];
};

struct MethodCall {
    QString method;
    QVariant arguments;
};

// The error answer of the other end.
class PlatformException : public std::runtime_error {
public:
    PlatformException(QString code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(std::move(code))
    {
    }
    const QString& code() const { return code_; }

private:
    QString code_;
};

// The other end does not implement the method (or does not listen on the channel at all).
class MissingPluginException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A handler returns this to give the "not implemented" answer.
struct NotImplemented {};

// A named channel of method calls: a method name and one argument, answered with a value,
// an error, or "not implemented".
class MethodChannel {
public:
    using Result = std::variant<QVariant, NotImplemented>;
    using CallHandler = std::function<QCoro::Task<Result>(MethodCall)>;

    MethodChannel(QString name, BinaryMessenger& messenger, BinaryMessenger::Side side);

    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});
    void setMethodCallHandler(CallHandler handler);

    const QString& name() const { return name_; }

private:
    QString name_;
    BinaryMessenger& messenger_;
    BinaryMessenger::Side side_;
};

}  // namespace orvelle::platform
