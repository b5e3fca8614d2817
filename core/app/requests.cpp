#include "requests.h"

#include <QCoro/QCoroSignal>
#include <QObject>

#include <deque>

namespace orvelle::requests {

namespace {

class Notifier : public QObject {
    Q_OBJECT
signals:
    void becameIdle();
};

struct Queue {
    std::deque<Unit> waiting;
    bool running = false;
    bool held = false;
    Notifier notifier;
};

Queue& queue()
{
    static Queue instance;
    return instance;
}

QCoro::Task<> pump()
{
    Queue& q = queue();
    q.running = true;
    while (!q.held && !q.waiting.empty()) {
        Unit unit = std::move(q.waiting.front());
        q.waiting.pop_front();
        // Each unit guards its own failures; one that escapes must not stop the queue.
        try {
            co_await unit();
        } catch (...) {
        }
    }
    q.running = false;
    if (idle())
        emit q.notifier.becameIdle();
}

}  // namespace

void enqueue(Unit unit)
{
    Queue& q = queue();
    q.waiting.push_back(std::move(unit));
    if (!q.running && !q.held)
        pump();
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
        pump();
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

void _resetForTests()
{
    Queue& q = queue();
    q.waiting.clear();
    q.held = false;
}

}  // namespace orvelle::requests

#include "requests.moc"
