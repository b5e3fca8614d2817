#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace orvelle::testing {

// A desktop's notification server, as far as Orvelle uses one: it takes notifications, tells
// their sender about clicks and closes, like GNOME, only the sender.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString sender;
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        bool closeRequested = false;
    };

    explicit FakeNotificationServer(QDBusConnection connection) : connection_(std::move(connection)) {}

    bool start()
    {
        return connection_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportAllSlots) &&
               connection_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    QString uniqueName() const { return connection_.baseService(); }

    // The user clicks the notification itself.
    void click(const Notification& notification)
    {
        emitTo(notification.sender, QStringLiteral("ActivationToken"), {notification.id, QStringLiteral("token-1")});
        emitTo(notification.sender, QStringLiteral("ActionInvoked"), {notification.id, QStringLiteral("default")});
    }
    // The user dismisses it, or it expires (reason 1 expired, 2 dismissed).
    void dismiss(const Notification& notification, uint reason = 2)
    {
        emitTo(notification.sender, QStringLiteral("NotificationClosed"), {notification.id, reason});
    }

    QList<Notification> notifications;
    // Every method called on the server, in order: a run that must not touch the service
    // leaves this empty.
    QStringList calls;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    // When set, the error these calls are answered with instead: the server's own refusal, or
    // what the bus says of a server it cannot reach, which a caller cannot tell apart.
    QString capabilitiesError;
    QString notifyError;

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        calls << QStringLiteral("GetCapabilities");
        if (!capabilitiesError.isEmpty())
            sendErrorReply(capabilitiesError, QStringLiteral("not today"));
        return capabilities;
    }

    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        calls << QStringLiteral("Notify");
        if (!notifyError.isEmpty()) {
            sendErrorReply(notifyError, QStringLiteral("not today"));
            return 0;
        }
        Notification notification{
            message().service(), ++lastId_, appName, replacesId, appIcon, summary, body, actions, hints,
            expireTimeout,       false};
        notifications.append(notification);
        Q_EMIT notified();
        return notification.id;
    }

    void CloseNotification(uint id)
    {
        calls << QStringLiteral("CloseNotification");
        for (Notification& notification : notifications) {
            if (notification.id == id)
                notification.closeRequested = true;
        }
        Q_EMIT closeRequested(id);
    }

    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        calls << QStringLiteral("GetServerInformation");
        vendor = QStringLiteral("Orvelle tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

Q_SIGNALS:
    void notified();
    void closeRequested(uint id);

private:
    void emitTo(const QString& destination, const QString& name, const QVariantList& arguments)
    {
        QDBusMessage signal =
            QDBusMessage::createTargetedSignal(destination, QStringLiteral("/org/freedesktop/Notifications"),
                                               QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        connection_.send(signal);
    }

    QDBusConnection connection_;
    uint lastId_ = 0;
};

}  // namespace orvelle::testing
