#pragma once

#include "diagnostics/failure.h"
#include "l10n/catalogue.h"
#include "models/app_state.h"
#include "notifications/notifications.h"
#include "requests.h"
#include "window_content.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace orvelle {

namespace requests {

// Wakes whoever waits for the queue to drain.
class Notifier : public QObject {
    Q_OBJECT
signals:
    void becameIdle();
};

}  // namespace requests

// What one run of the core keeps between its steps: the application state, the request queue,
// the hand-overs, the notifications posted, the window that notification clicks go to, the
// cloud drives found and whether the process is ending. The entry makes one for the process; a
// test makes its own, with the options it needs, and starts from nothing. Constructing a session
// makes it the current one until it is destroyed; there is one at a time.
class Session {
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
    };

    Session();
    explicit Session(Options options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The running session; the core reaches none of this state without one.
    static Session& current();

    const Options options;

    AppState state;

    struct RequestQueue {
        struct Waiting {
            failure::Operation operation;
            requests::Unit unit;
            failure::Report report;
        };
        std::deque<Waiting> waiting;
        bool running = false;
        bool held = false;
        requests::Notifier notifier;
    };
    RequestQueue requestQueue;

    struct HandOvers {
        // The batch start-up took as the host's start files: the host may hand the same list
        // over again, and it must not be handled twice.
        std::optional<QStringList> takenByStartup;
        // Start-up found nothing to take: the host's first batch may still come while it starts,
        // and is then start-up's to take (lateFirstBatch) until it decides on its request.
        bool firstBatchAwaited = false;
        std::optional<QStringList> lateFirstBatch;
        // To the host's hand-overs, and to the links of our URL scheme.
        QMetaObject::Connection following;
        QMetaObject::Connection linkSubscription;
        std::chrono::milliseconds startDelay;
    };
    HandOvers handOvers;

    struct NotificationClicks {
        // Whether the core has handed the window its content; never in a headless run.
        bool windowFramed = false;
        // Where notification clicks reach the window's content.
        app::WindowContentRequests windowContent;
    };
    NotificationClicks clicks;

    struct Notifications {
        // Identifiers only need to differ within one process; nothing persists them.
        int nextId = 0;
        std::function<void(const NotificationEvent&)> callback;
        // A launch click is one click: a second registration must not replay it.
        bool launchClickDelivered = false;
        // The texts of notifications and pickers, installed in the language of the moment; they
        // go with the session.
        std::unique_ptr<l10n::Catalogue> texts;
        std::unique_ptr<l10n::Catalogue> pickerLabels;
    };
    Notifications notifications;

    struct CloudDrives {
        // The first non-empty discovery.
        std::optional<CloudDrivePathMap> paths;
        // A discovery started ahead, taken by the next lookup.
        std::optional<QCoro::Task<CloudDrivePathMap>> discoveryAhead;
    };
    CloudDrives cloudDrives;

    struct Ending {
        // Set by the first exitProcess: later ones, and the steps still on their way, do nothing.
        bool processEnding = false;
        // Parent of the watchdog's timer, which goes with the session.
        QObject timers;
    };
    Ending ending;
};

}  // namespace orvelle
