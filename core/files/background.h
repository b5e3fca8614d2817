#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace orvelle::background {

// Threads for blocking file-system probes. A probe of a dead network volume can hang for
// minutes; it must hold up neither the event loop nor the other probes, and the process must
// still be able to end while one hangs.
QThreadPool* probePool();

// Whether looking at the path cannot keep the caller waiting.
bool pathAnswersAtOnce(const QString& path);

// Runs fn on a probe thread and completes with its value on the caller's event loop. An
// exception thrown by fn is thrown again to the awaiting caller, unchanged.
//
// Await the returned task as a named variable (auto probe = run(...); co_await probe;): g++ 12
// destroys the temporaries of a full-expression that holds a co_await twice, which frees
// captured strings under the caller's feet.
template <class Fn>
auto run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn>>
{
    using T = std::invoke_result_t<Fn>;
    static_assert(!std::is_void_v<T>, "background::run needs a value");
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run(probePool(), [fn = std::move(fn)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(fn());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

// Runs fn, which looks at the path, here when the path answers at once (this machine's own
// disks), otherwise on a probe thread: the trip to a thread would cost more than the look.
template <class Fn>
auto lookAt(QString path, Fn fn) -> QCoro::Task<std::invoke_result_t<Fn>>
{
    if (pathAnswersAtOnce(path))
        co_return fn();
    auto probing = run(std::move(fn));
    co_return co_await probing;
}

}  // namespace orvelle::background
