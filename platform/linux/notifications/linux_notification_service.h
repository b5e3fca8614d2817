#pragma once

#include "platform/notification_service.h"

#include <QDBusConnection>
#include <QHash>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace orvelle::platform {

class FreedesktopNotifications;

// A started keeper: our end of its standard input and output, and its process, known once the
// thread that starts it is through (0 when it could not be started).
struct Keeper {
    int channel = -1;
    std::shared_future<pid_t> pid;
};

// Notifications through the desktop's org.freedesktop.Notifications service.
//
// A server ties a notification to the connection that posted it: GNOME takes it down when the
// sender leaves the bus, and every server tells only the sender about a click. A run that ends
// right after notifying therefore hands each notification to a detached keeper (a small
// executable of its own, installed beside the application's), which posts it, owns it and on
// a click starts Orvelle with the payload. A keeper an earlier run left holding a notification
// takes the later runs' too, so that they need not start one. A process that keeps running, the
// one with the window, posts by itself and hands its clicks straight to the click handler.
class LinuxNotificationService : public NotificationService {
public:
    struct Options {
        // The executable started as keeper, and what a click on a kept notification starts.
        QString keeperProgram;
        QString launchProgram;
        std::chrono::milliseconds keeperLifetime = std::chrono::minutes(10);
        // How long a run waits for its keeper to report the notification taken.
        std::chrono::milliseconds keeperAnswerTimeout = std::chrono::seconds(12);
        std::function<QDBusConnection()> connection = [] { return QDBusConnection::sessionBus(); };
        // Whether this process outlives its notifications, as one that shows a window does; by
        // default it does not.
        std::function<bool()> processStays;
        // The payload of the notification whose click started this process; none when no click did.
        std::optional<QString> launchPayload;
    };

    explicit LinuxNotificationService(Options options);
    ~LinuxNotificationService() override;

    QCoro::Task<> initialize(ClickHandler onClick) override;
    QCoro::Task<NotificationLaunch> launchDetails() override;
    QCoro::Task<> show(int id, QString title, QString body, std::optional<QString> payload) override;
    // Starts the keeper early, so that it has loaded by the time the notification is ready;
    // none when one of an earlier run will take the notification.
    void prepareForShortRun() override;
    void dropShortRunPreparation() override;
    void takeForwardedClick(std::optional<QString> payload) override;

    // The options of the installed application: the keeper beside it keeps, it is launched, and a
    // click that started it is read from its arguments.
    static Options defaultOptions();

private:
    FreedesktopNotifications& direct();
    QCoro::Task<> showDirectly(QString title, QString body, std::optional<QString> payload);
    QCoro::Task<> showThroughKeeper(QString title, QString body, std::optional<QString> payload);

    Options options_;
    ClickHandler onClick_;
    std::unique_ptr<FreedesktopNotifications> direct_;
    QHash<uint, std::optional<QString>> directPayloads_;
    // A keeper started ahead of its request; one that never gets one leaves when we do.
    Keeper preparedKeeper_;
};

}  // namespace orvelle::platform
