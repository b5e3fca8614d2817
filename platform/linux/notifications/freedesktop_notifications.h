#pragma once

#include "keeper/notification_contract.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace orvelle::platform {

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
