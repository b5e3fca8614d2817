#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace orvelle::platform {

inline constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationsInterface = "org.freedesktop.Notifications";
// The action a server reports for a click on the notification itself.
inline constexpr const char* kDefaultAction = "default";

// The arguments of one Notify call, in the order of the call.
struct NotifyArguments {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = -1;

    QVariantList toList() const;
};

// What we post: the application is named "Orvelle" and points at its desktop entry; only a
// notification with a payload is clickable. Servers that read the body as markup get it escaped,
// since file names are ours to show, not to format.
NotifyArguments notifyArgumentsFor(const QString& title, const QString& body, const std::optional<QString>& payload,
                                   bool bodyIsMarkup);

// One client of the desktop's org.freedesktop.Notifications service on one bus connection.
// Signals are passed on only when they come from the server that took our notifications.
class FreedesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit FreedesktopNotifications(QDBusConnection connection, QObject* parent = nullptr);
    ~FreedesktopNotifications() override;

    // Posts and returns the server's identifier. No bus or no server raises
    // NotificationServiceUnavailable; any other refusal a std::runtime_error.
    QCoro::Task<uint> notify(QString title, QString body, std::optional<QString> payload);
    // Takes the notification down; failures are of no interest to anyone.
    QCoro::Task<> close(uint id);

    // The unique bus name of the server that took the last notification.
    QString serverName() const { return serverName_; }
    QDBusConnection connection() const { return connection_; }

    static constexpr std::chrono::milliseconds kCallTimeout{5000};

Q_SIGNALS:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);
    void activationToken(uint id, const QString& token);
    // The server left the bus: nothing it showed for us is left to click.
    void serverGone();

private Q_SLOTS:
    void onActionInvoked(const QDBusMessage& message);
    void onNotificationClosed(const QDBusMessage& message);
    void onActivationToken(const QDBusMessage& message);

private:
    bool fromServer(const QDBusMessage& message) const;
    QCoro::Task<QDBusMessage> call(QString method, QVariantList arguments);

    QDBusConnection connection_;
    QString serverName_;
    QDBusServiceWatcher* watcher_ = nullptr;
};

}  // namespace orvelle::platform
