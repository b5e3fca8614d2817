#include "requests.h"

#include "session.h"

#include <QCoro/QCoroSignal>

namespace orvelle::requests {

namespace {

using Queue = Session::RequestQueue;
using Waiting = Queue::Waiting;

Queue& queue()
{
    return Session::current().requestQueue;
}

// A unit that throws before it hands back its task fails inside this one, under the guard.
QCoro::Task<> runUnit(Unit unit)
{
    co_await unit();
}

QCoro::Task<> pump()
{
    Queue& q = queue();
    q.running = true;
    while (!q.held && !q.waiting.empty()) {
        Waiting next = std::move(q.waiting.front());
        q.waiting.pop_front();
        // A unit that fails must not stop the queue.
        QCoro::Task<bool> guarded =
            failure::guarded(std::move(next.operation), runUnit(std::move(next.unit)), next.report);
        co_await std::move(guarded);
    }
    q.running = false;
    if (idle())
        emit q.notifier.becameIdle();
}

void startPump()
{
    // The units are guarded one by one; what is left can only fail in reporting a unit's failure.
    failure::start(QStringLiteral("requestQueue"), pump());
}

}  // namespace

void enqueue(failure::Operation operation, Unit unit, failure::Report report)
{
    Queue& q = queue();
    q.waiting.push_back({std::move(operation), std::move(unit), report});
    if (!q.running && !q.held)
        startPump();
}

void hold()
{
    queue().held = true;
}

void release()
{
    Queue& q = queue();
    q.held = false;
    if (q.running)
        return;
    if (q.waiting.empty())
        emit q.notifier.becameIdle();
    else
        startPump();
}

bool idle()
{
    const Queue& q = queue();
    return !q.running && !q.held && q.waiting.empty();
}

QCoro::Task<> drained()
{
    while (!idle())
        co_await qCoro(&queue().notifier, &Notifier::becameIdle);
}

}  // namespace orvelle::requests
