#pragma once

#include "platform/notification_service.h"

#include <QString>

#include <sys/types.h>

#include <chrono>
#include <future>
#include <optional>

namespace orvelle::platform {

// A started keeper: our end of its standard input and output, and its process, known once the
// thread that starts it is through (0 when it could not be started).
struct Keeper {
    int channel = -1;
    std::shared_future<pid_t> pid;
};

// Notifications of a process that ends right after posting them.
//
// A server ties a notification to the connection that posted it: GNOME takes it down when the
// sender leaves the bus, and every server tells only the sender about a click. A run that ends
// right after notifying therefore hands each notification to a detached keeper (a small
// executable of its own, installed beside the application's), which posts it, owns it and on
// a click starts Orvelle with the payload. A keeper an earlier run left holding a notification
// takes the later runs' too, so that they need not start one. This process itself never
// speaks to the bus for a notification.
class KeeperNotificationService : public NotificationService {
public:
    struct Options {
        // The executable started as keeper, and what a click on a kept notification starts.
        QString keeperProgram;
        QString launchProgram;
        std::chrono::milliseconds keeperLifetime = std::chrono::minutes(10);
        // How long a run waits for its keeper to report the notification taken.
        std::chrono::milliseconds keeperAnswerTimeout = std::chrono::seconds(12);
        // The payload of the notification whose click started this process; none when no click did.
        std::optional<QString> launchPayload;
    };

    explicit KeeperNotificationService(Options options);
    ~KeeperNotificationService() override;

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
    Options options_;
    ClickHandler onClick_;
    // A keeper started ahead of its request; one that never gets one leaves when we do.
    Keeper preparedKeeper_;
};

}  // namespace orvelle::platform
