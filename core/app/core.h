#pragma once

#include "core/diagnostics/reporting.h"
#include "core/drives/cloud_drives.h"
#include "handover.h"
#include "core/models/app_state.h"
#include "core/notifications/notifications.h"
#include "core/settings/settings.h"
#include "request_queue.h"
#include "window_content.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace orvelle {

class StartUp;

namespace platform {
class WindowManager;
}

// What one run of the core owns: the application state, the settings store, error reporting, the
// request queue, the hand-overs, the notifications' centre, the cloud drives found, the window's
// content requests and whether the process is ending. Each module keeps its own state; the core
// makes them and hands each to the ones that use it. The entry makes one for the process; a test
// makes its own, with the options it needs, and starts from nothing. There is one at a time.
class Core {
public:
    struct Options {
        // The wait before taking the host's start files: a Mac host may still be collecting the
        // documents the system opened us with.
        std::chrono::milliseconds hostStartDelay{100};
        // Taken as this machine's cloud drives instead of looking for them.
        std::optional<CloudDrivePathMap> cloudDrivePaths;
        // How long a run may go without showing its window before the watchdog ends it.
        std::chrono::milliseconds watchdogDuration{std::chrono::seconds(40)};
        // The pause before the "forceCrash" option fails, long enough to see the run going.
        std::chrono::milliseconds forceCrashDelay{std::chrono::seconds(4)};
        // Makes the window's content when a run shows the window; a headless run never does.
        app::WindowContentMaker windowContent;
        // Where the preferences are kept and what the system's locale is; the user's by default.
        settings::Store::Options settings;
        // What error reporting is made with.
        Reporting::Options reporting;
    };

    Core();
    explicit Core(Options options);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // The entry: loads the settings, starts reporting and runs the start-up. startUp holds the
    // run's early work and lives as long as the process.
    QCoro::Task<> main(QStringList arguments, StartUp& startUp);
    // The start-up proper.
    QCoro::Task<> run(QStringList arguments, StartUp& startUp);

    // Every end of the process that the core brings about: pending log lines are written within
    // a short bound, then the process ends, with status 0 but for a usage error on a terminal.
    void exitProcess(int status = 0);
    bool isProcessEnding() const { return processEnding_; }

    // A run without a display connection that needs a window (to show it, or for Qt's picker)
    // starts over as a run with one, in place of this process; what it logged is written first.
    // Returns only where it cannot, having logged why; the run then goes on without the window.
    void startOverWithWindow();

    const Options options;
    AppState state;

    requests::RequestQueue& requests() { return requests_; }
    handover::HandOvers& handOvers() { return handOvers_; }
    app::WindowContentRequests& windowContent() { return windowContent_; }
    notifications::NotificationCentre& notifications() { return notifications_; }
    settings::Store& settings() { return settings_; }
    Reporting& reporting() { return reporting_; }

    // Makes the user interface ready to answer notification clicks; builds no widget, as most
    // runs are headless.
    void startUserInterface();
    // Builds the window's content and hands it to the host's window (a run that shows it), once.
    void frameWindow(platform::WindowManager& windows);

    cloud_drive::CloudDrives cloudDrives;

private:
    QCoro::Task<> handleRequest(QStringList arguments);
    QCoro::Task<QStringList> openForRequest(QStringList list, StartUp& startUp);
    QCoro::Task<> windowReady(Request request, bool startedEmpty);
    QCoro::Task<> finishWithoutWindow(std::shared_ptr<platform::WindowManager> windows);
    QCoro::Task<> watchdogFired();
    void armWatchdog();

    requests::RequestQueue requests_;
    notifications::NotificationCentre notifications_;
    handover::HandOvers handOvers_;
    app::WindowContentRequests windowContent_;
    // Whether the core has handed the window its content; never in a headless run.
    bool windowFramed_ = false;
    // Set by the first exitProcess: later ones, and the steps still on their way, do nothing.
    bool processEnding_ = false;
    // Parent of the watchdog's timer, which goes with the core.
    QObject timers_;
    settings::Store settings_;
    Reporting reporting_;
};

}  // namespace orvelle
