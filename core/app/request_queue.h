#pragma once

#include "core/diagnostics/failure.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <deque>
#include <functional>

namespace orvelle::requests {

// One request's work (start-up, a host batch, a link), handled as a whole.
using Unit = std::function<QCoro::Task<>()>;

// Every request is parsed and finished as one unit, one after another, in arrival order: each
// copies, opens, asks and notifies as a whole, and the user sees the outcomes in the order the
// requests came.
class RequestQueue : public QObject {
    Q_OBJECT

public:
    // A unit's failure is handled under operation's name, reported as report says, and the next
    // unit goes on.
    void enqueue(failure::Operation operation, Unit unit, failure::Report report = failure::Report::andWait);

    // Start-up holds the queue until its own request is finished, so that a batch arriving
    // meanwhile comes after it.
    void hold();
    void release();

    // Completes when no unit is running or waiting (and the queue is not held).
    QCoro::Task<> drained();
    bool idle() const;

signals:
    void becameIdle();

private:
    struct Waiting {
        failure::Operation operation;
        Unit unit;
        failure::Report report;
    };

    QCoro::Task<> pump();
    void startPump();

    std::deque<Waiting> waiting_;
    bool running_ = false;
    bool held_ = false;
};

}  // namespace orvelle::requests
