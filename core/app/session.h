#pragma once

#include "diagnostics/failure.h"
#include "models/app_state.h"
#include "requests.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace orvelle {

namespace app {
class WindowContent;
}

namespace requests {

// Wakes whoever waits for the queue to drain.
class Notifier : public QObject {
    Q_OBJECT
signals:
    void becameIdle();
};

}  // namespace requests

// What one run of the core keeps between its steps: the request queue, the hand-overs, the
// window that notification clicks go to and the cloud drives found. The entry makes one for the
// process; a test makes its own and starts from nothing. Constructing a session makes it the
// current one until it is destroyed; there is one at a time.
class Session {
public:
    struct Options {
        // The wait before taking the host's start files: a Mac host may still be collecting the
        // documents the system opened us with.
        std::chrono::milliseconds hostStartDelay{100};
        // Taken as this machine's cloud drives instead of looking for them.
        std::optional<CloudDrivePathMap> cloudDrivePaths;
    };

    Session();
    explicit Session(Options options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The running session; the core reaches none of this state without one.
    static Session& current();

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
        // To the host's hand-overs, and to the links of our URL scheme.
        QMetaObject::Connection following;
        QMetaObject::Connection linkSubscription;
        std::chrono::milliseconds startDelay;
    };
    HandOvers handOvers;

    struct NotificationClicks {
        // The window's content once the core has handed it over; none in a headless run.
        QPointer<app::WindowContent> shell;
    };
    NotificationClicks clicks;

    struct CloudDrives {
        // The first non-empty discovery.
        std::optional<CloudDrivePathMap> paths;
        // A discovery started ahead, taken by the next lookup.
        std::optional<QCoro::Task<CloudDrivePathMap>> discoveryAhead;
    };
    CloudDrives cloudDrives;
};

}  // namespace orvelle
