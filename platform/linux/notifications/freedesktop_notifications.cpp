#include "freedesktop_notifications.h"

#include "platform/linux/dbus/dbus_answer.h"
#include "platform/notification_service.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include <stdexcept>

namespace orvelle::platform {
namespace {

// Errors that mean nobody is there to show a notification, as opposed to a server that
// refused one.
bool meansNoService(QDBusError::ErrorType type)
{
    switch (type) {
        case QDBusError::ServiceUnknown:
        case QDBusError::NoServer:
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
        case QDBusError::Disconnected:
        case QDBusError::NoNetwork:
            return true;
        default:
            return false;
    }
}

}  // namespace

QVariantList NotifyArguments::toList() const
{
    return {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout};
}

NotifyArguments notifyArgumentsFor(const QString& title, const QString& body, const std::optional<QString>& payload,
                                   bool bodyIsMarkup)
{
    NotifyArguments arguments;
    arguments.appName = QStringLiteral("Orvelle");
    arguments.appIcon = QStringLiteral("orvelle");
    arguments.summary = title;
    arguments.body = bodyIsMarkup ? body.toHtmlEscaped() : body;
    if (payload)
        arguments.actions = {QString::fromLatin1(kDefaultAction), QString()};
    arguments.hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orvelle"));
    return arguments;
}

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
    auto answer = answerOf(connection_.asyncCall(message, static_cast<int>(kCallTimeout.count())));
    const QDBusMessage reply = co_await answer;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString text = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        if (meansNoService(QDBusError(reply).type()))
            throw NotificationServiceUnavailable(text.toStdString());
        throw std::runtime_error(("notification service refused " + method + " with " + text).toStdString());
    }
    co_return reply;
}

QCoro::Task<uint> FreedesktopNotifications::notify(QString title, QString body, std::optional<QString> payload)
{
    // Also starts an activatable server, so the Notify that follows finds it running.
    const QDBusMessage capabilities = co_await call(QStringLiteral("GetCapabilities"), QVariantList());
    const QStringList advertised = capabilities.arguments().value(0).toStringList();
    const NotifyArguments arguments =
        notifyArgumentsFor(title, body, payload, advertised.contains(QStringLiteral("body-markup")));
    const QDBusMessage reply = co_await call(QStringLiteral("Notify"), arguments.toList());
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
