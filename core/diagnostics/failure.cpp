#include "failure.h"

#include "logger.h"
#include "reporting.h"

#include <stdexcept>

namespace orvelle::failure {

namespace {

QCoro::Task<> runStarted(Operation operation, QCoro::Task<> task, Report report, std::function<void()> afterFailure)
{
    QCoro::Task<bool> guardedTask = guarded(std::move(operation), std::move(task), report);
    if (!co_await std::move(guardedTask) && afterFailure)
        afterFailure();
}

}  // namespace

QString describe(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& text) {
        return text;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString message(const Operation& operation, const QString& error, const StackTrace& trace)
{
    if (operation.wording)
        return operation.wording(error, trace);
    return (operation.isStream ? QStringLiteral("Error in ") : QStringLiteral("Error during ")) + operation.name +
           QStringLiteral(" with ") + error + QStringLiteral("\nstackTrace: ") + trace.toString();
}

QCoro::Task<> handle(Operation operation, std::exception_ptr error, StackTrace trace, Report report)
{
    logError(message(operation, describe(error), trace));
    Reporting* const reporting = failure::reporting();
    if (!reporting)
        co_return;
    switch (report) {
        case Report::andWait: {
            std::optional<StackTrace> reported = std::move(trace);
            co_await reporting->captureException(error, std::move(reported));
            break;
        }
        case Report::withoutWaiting:
            reporting->captureException(error, std::move(trace));  // runs on by itself
            break;
        case Report::none:
            break;
    }
}

QCoro::Task<bool> guarded(Operation operation, QCoro::Task<> task, Report report)
{
    std::exception_ptr error;
    try {
        co_await std::move(task);
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    StackTrace trace = StackTrace::capture();
    QCoro::Task<> handled = handle(std::move(operation), error, std::move(trace), report);
    co_await std::move(handled);
    co_return false;
}

void note(Operation operation, std::exception_ptr error, StackTrace trace)
{
    logError(message(operation, describe(error), trace));
    if (Reporting* const reporting = failure::reporting())
        reporting->captureException(error, std::move(trace));  // runs on by itself
}

void start(Operation operation, QCoro::Task<> task, Report report, std::function<void()> afterFailure)
{
    // The coroutine owns the task and ends by itself; it lets no failure out.
    runStarted(std::move(operation), std::move(task), report, std::move(afterFailure));
}

}  // namespace orvelle::failure
