#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

namespace orvelle::platform {

// Waits for the next emission of `signal` by `sender`, or until `timeout` has passed (never with
// a negative one); true when the signal came. The wait resumes on a later turn of the event loop,
// never inside the emission. Unlike QCoro's signal awaiter, whose wake-ups are posted to the
// sender, a second emission before the first wake-up cannot reach a wait that is over: wake-ups
// go to an object of the wait's own, which goes with it.
template <class Sender, class Signal>
QCoro::Task<bool> nextEmission(Sender* sender, Signal signal,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(-1))
{
    struct State {
        bool emitted = false;
        bool resumed = false;
    };
    struct Awaiter {
        QObject* guard;
        Sender* sender;
        Signal signal;
        std::chrono::milliseconds timeout;
        State* state;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) const
        {
            State* shared = state;
            const auto resumeOnce = [waiting, shared] {
                if (shared->resumed)
                    return;
                shared->resumed = true;
                waiting.resume();
            };
            if (timeout.count() >= 0)
                QTimer::singleShot(timeout, guard, resumeOnce);
            QObject* context = guard;
            QObject::connect(sender, signal, guard, [context, shared, resumeOnce](auto&&...) {
                if (shared->emitted)
                    return;
                shared->emitted = true;
                QTimer::singleShot(0, context, resumeOnce);
            });
        }
        void await_resume() const noexcept {}
    };
    State state;
    QObject guard;
    co_await Awaiter{&guard, sender, signal, timeout, &state};
    co_return state.emitted;
}

}  // namespace orvelle::platform
