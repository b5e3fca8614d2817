#include "request_queue.h"

#include <QCoro/QCoroSignal>

namespace orvelle::requests {

namespace {

// A unit that throws before it hands back its task fails inside this one, under the guard.
QCoro::Task<> runUnit(Unit unit)
{
    co_await unit();
}

}  // namespace

QCoro::Task<> RequestQueue::pump()
{
    running_ = true;
    while (!held_ && !waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        // A unit that fails must not stop the queue.
        QCoro::Task<bool> guarded =
            failure::guarded(std::move(next.operation), runUnit(std::move(next.unit)), next.report);
        co_await std::move(guarded);
    }
    running_ = false;
    if (idle())
        emit becameIdle();
}

void RequestQueue::startPump()
{
    // The units are guarded one by one; what is left can only fail in reporting a unit's failure.
    failure::start(QStringLiteral("requestQueue"), pump());
}

void RequestQueue::enqueue(failure::Operation operation, Unit unit, failure::Report report)
{
    waiting_.push_back({std::move(operation), std::move(unit), report});
    if (!running_ && !held_)
        startPump();
}

void RequestQueue::hold()
{
    held_ = true;
}

void RequestQueue::release()
{
    held_ = false;
    if (running_)
        return;
    if (waiting_.empty())
        emit becameIdle();
    else
        startPump();
}

bool RequestQueue::idle() const
{
    return !running_ && !held_ && waiting_.empty();
}

QCoro::Task<> RequestQueue::drained()
{
    while (!idle()) co_await qCoro(this, &RequestQueue::becameIdle);
}

}  // namespace orvelle::requests
