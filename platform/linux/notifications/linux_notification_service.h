#pragma once

#include "keeper_notification_service.h"

#include <QDBusConnection>
#include <QHash>

#include <functional>
#include <memory>

namespace orvelle::platform {

class FreedesktopNotifications;

// Notifications through the desktop's org.freedesktop.Notifications service, for a process that
// may show a window. While it has one on screen it outlives its notifications, so it posts them
// itself and hands their clicks straight to the click handler; otherwise it ends right after
// notifying and a keeper takes each notification over (see KeeperNotificationService).
class LinuxNotificationService : public NotificationService {
public:
    struct Options : KeeperNotificationService::Options {
        std::function<QDBusConnection()> connection = [] { return QDBusConnection::sessionBus(); };
        // Whether this process outlives its notifications, as one that shows a window does; by
        // default it does not.
        std::function<bool()> processStays;
    };

    explicit LinuxNotificationService(Options options);
    ~LinuxNotificationService() override;

    QCoro::Task<> initialize(ClickHandler onClick) override;
    QCoro::Task<NotificationLaunch> launchDetails() override;
    QCoro::Task<> show(int id, QString title, QString body, std::optional<QString> payload) override;
    void prepareForShortRun() override;
    void dropShortRunPreparation() override;
    void takeForwardedClick(std::optional<QString> payload) override;

    static Options defaultOptions();

private:
    FreedesktopNotifications& direct();
    QCoro::Task<> showDirectly(QString title, QString body, std::optional<QString> payload);

    std::function<QDBusConnection()> connection_;
    std::function<bool()> processStays_;
    KeeperNotificationService keeper_;
    ClickHandler onClick_;
    std::unique_ptr<FreedesktopNotifications> direct_;
    QHash<uint, std::optional<QString>> directPayloads_;
};

}  // namespace orvelle::platform
