#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace orvelle::platform {

// Raised by a show when the desktop has no notification service to take it (a bare session,
// no bus). Callers treat it as "not shown", never as a failure of the work that wanted it.
class NotificationServiceUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How this process was started: by a click on one of our notifications, and with which payload.
struct NotificationLaunch {
    bool launchedByClick = false;
    std::optional<QString> payload;  // none when the clicked notification had none
};

// The operating system's desktop notification service.
class NotificationService {
public:
    // Receives every click on a notification of ours while this process runs, on the event
    // loop; the payload is none for a notification shown without one.
    using ClickHandler = std::function<void(std::optional<QString> payload)>;

    virtual ~NotificationService() = default;

    // Once per process: asks for permission to show alerts (no sounds, badges or critical
    // alerts), shows alerts also while the application is in front, and installs the handler.
    virtual QCoro::Task<> initialize(ClickHandler onClick) = 0;

    // Whether this process was launched by a click on one of our notifications.
    virtual QCoro::Task<NotificationLaunch> launchDetails() = 0;

    // Completes once the service has taken the notification; it stays up after this process
    // ends and its click still reaches Orvelle.
    virtual QCoro::Task<> show(int id, QString title, QString body, std::optional<QString> payload) = 0;
    // This run will end right after its notification: whatever has to outlive it may get ready
    // now, while the run still works. Never fails.
    virtual void prepareForShortRun() {}
    // This run stays after all (it shows its window): what was got ready for a short one goes.
    virtual void dropShortRunPreparation() {}
    // A click on one of our notifications started another run, which handed it to this process,
    // the one with the window: it reaches the click handler as a click here would. Where the
    // system delivers every click to the running application itself, there is nothing to do.
    virtual void takeForwardedClick(std::optional<QString> payload) { (void)payload; }
};

}  // namespace orvelle::platform
