#include "sleep.h"

#include <QObject>
#include <QTimer>

#include <coroutine>

namespace orvelle::platform {
namespace {

// Plain data: QCoro copies what it is given to await.
struct Sleep {
    std::chrono::milliseconds duration;
    QObject* guard;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QTimer::singleShot(duration, guard, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<> sleepFor(std::chrono::milliseconds duration)
{
    // The timer goes with the guard: a wait whose frame is gone is never resumed.
    QObject guard;
    co_await Sleep{duration, &guard};
}

}  // namespace orvelle::platform
