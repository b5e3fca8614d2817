#include "portal_request.h"

#include "platform/linux/dbus/dbus_answer.h"
#include "platform/linux/dbus/portal.h"

#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QRandomGenerator>

#include <optional>

namespace orvelle::platform::portal {

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// An error from the bus itself rather than from a service that answered: nobody is there (no
// such name, object, interface or method, or no reply at all).
bool isNoAnswer(const QDBusMessage& reply)
{
    return reply.errorName().startsWith(QLatin1String("org.freedesktop.DBus.Error."));
}

}  // namespace

// Receives the Response signal of one request. The portal may answer before the method call's
// own reply is in, so the answer is kept until it is asked for.
class ResponseReceiver : public QObject {
    Q_OBJECT
public:
    std::optional<uint> response;
    QVariantMap results;

public Q_SLOTS:
    void onResponse(uint code, const QVariantMap& answer)
    {
        if (response)
            return;
        response = code;
        results = answer;
        Q_EMIT answered();
    }

Q_SIGNALS:
    void answered();
};

QCoro::Task<RequestAnswer> request(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
                                   QVariantMap options, std::chrono::milliseconds callTimeout,
                                   std::chrono::milliseconds answerTimeout)
{
    using Kind = RequestAnswer::Kind;
    if (!bus.isConnected())
        co_return RequestAnswer{Kind::NoPortal, 2, {}, QStringLiteral("no session bus")};

    const QString token = QStringLiteral("orvelle%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    QString requestPath = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;

    ResponseReceiver receiver;
    const auto listen = [&](const QString& path) {
        bus.connect(kService, path, kRequestInterface, kResponse, &receiver, SLOT(onResponse(uint, QVariantMap)));
    };
    const auto stopListening = [&](const QString& path) {
        bus.disconnect(kService, path, kRequestInterface, kResponse, &receiver, SLOT(onResponse(uint, QVariantMap)));
    };
    // Subscribed before the call, as the portal may answer before its reply arrives.
    listen(requestPath);

    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(QVariant(options));
    message.setArguments(arguments);
    auto answer = answerOf(bus.asyncCall(message, static_cast<int>(callTimeout.count())));
    const QDBusMessage reply = co_await answer;

    if (reply.type() == QDBusMessage::ErrorMessage) {
        stopListening(requestPath);
        co_return RequestAnswer{isNoAnswer(reply) ? Kind::NoPortal : Kind::CallFailed,
                                2,
                                {},
                                reply.errorName() + QStringLiteral(": ") + reply.errorMessage()};
    }

    // Portals older than handle_token choose the request path themselves.
    if (!reply.arguments().isEmpty()) {
        const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
        if (!handle.isEmpty() && handle != requestPath && !receiver.response) {
            stopListening(requestPath);
            requestPath = handle;
            listen(requestPath);
        }
    }

    if (!receiver.response) {
        auto answered = qCoro(&receiver, &ResponseReceiver::answered, answerTimeout);
        co_await answered;
    }
    stopListening(requestPath);

    if (!receiver.response)
        co_return RequestAnswer{Kind::TimedOut, 2, {}, QStringLiteral("the portal did not answer in time")};
    co_return RequestAnswer{Kind::Responded, *receiver.response, receiver.results, {}};
}

}  // namespace orvelle::platform::portal

#include "portal_request.moc"
