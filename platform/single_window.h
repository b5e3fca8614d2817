#pragma once

#include <QCoro/QCoroTask>

namespace orvelle::platform {

// One window per desktop session: a run that would show the window first offers its request to
// a window already open in the same session.
class SingleWindow {
public:
    virtual ~SingleWindow() = default;

    // True when an open window of this user and session took the run's request (the run then
    // ends without a window of its own). False when this run is to show its own window; from
    // then on it takes the requests of later runs itself. Never throws, and never waits longer
    // than its bound for an open window that does not answer.
    virtual QCoro::Task<bool> handToOpenWindow() = 0;
};

}  // namespace orvelle::platform
