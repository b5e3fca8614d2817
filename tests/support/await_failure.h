#pragma once

#include <QCoro/QCoroTask>

#include <exception>

namespace orvelle::testing {

namespace detail {
// QCoro keeps its own exception beside a task's value, so the value cannot be one itself.
struct Failure {
    std::exception_ptr error;
};

template <class Task>
QCoro::Task<Failure> failureOf(Task task)
{
    Failure failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure.error = std::current_exception();
    }
    co_return failure;
}
}  // namespace detail

// Runs the task to its end and hands back what it threw, if anything. QCoro::waitFor never
// returns from a task that throws, so tests of failures go through here.
template <class Task>
std::exception_ptr awaitFailure(Task task)
{
    return QCoro::waitFor(detail::failureOf(std::move(task))).error;
}

// Whether the task ended by throwing an E.
template <class E, class Task>
bool throwsA(Task task)
{
    const std::exception_ptr failure = awaitFailure(std::move(task));
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace orvelle::testing
