#pragma once

#include "stack_trace.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace orvelle {
class Reporting;
}

namespace orvelle::failure {

// What failed, as the log line names it: an operation ("Error during <name> with ...") or a
// stream whose items arrive one by one ("Error in <name> with ..."), or, where a boundary's log
// line has words of its own that readers of the log look for, that line made by `wording`
// from the error's text and the stack trace.
struct Operation {
    using Wording = std::function<QString(const QString& error, const StackTrace& trace)>;

    Operation(QString name) : name(std::move(name)) {}
    Operation(const char* name) : name(QString::fromUtf8(name)) {}
    static Operation stream(QString name)
    {
        Operation operation(std::move(name));
        operation.isStream = true;
        return operation;
    }
    static Operation worded(QString name, Wording wording)
    {
        Operation operation(std::move(name));
        operation.wording = std::move(wording);
        return operation;
    }

    QString name;
    bool isStream = false;
    Wording wording;
};

// The text form of a caught error: the exception's message, or a note for unknown types.
QString describe(const std::exception_ptr& error);

// "Error during <operation> with <error>\nstackTrace: <trace>", or the operation's own wording.
QString message(const Operation& operation, const QString& error, const StackTrace& trace);

// Whether the catcher waits for the report to get through (it ends the process or the request
// next), goes on at once (errors arriving on a stream, link resolution errors), or only logs:
// it has no reporting to hand it to yet (the settings load before reporting starts), or the
// failure is the user's or the system's, not the application's (an open action, a folder
// picker, the Mac's library folder).
enum class Report { andWait, withoutWaiting, none };

// The error reporting failures are handed to: the running core's, none while no core runs.
// Boundaries sit in every layer, in callbacks and timers that nobody hands the core, so the
// guard alone reaches the core's reporting this way.
Reporting* reporting();

// What every operation boundary does with a failure it caught: log it in the one wording the
// whole application uses, then hand it on to error reporting. Waiting is bounded to about a
// second, so an unreachable endpoint never holds up the end of a run.
QCoro::Task<> handle(Operation operation, std::exception_ptr error, StackTrace trace = StackTrace::capture(1),
                     Report report = Report::andWait);

// Awaits task at an operation boundary: its value, or, once a failure has been handled as above,
// nothing, and the caller goes on with its fallback.
template <class T>
QCoro::Task<std::optional<T>> guarded(Operation operation, QCoro::Task<T> task, Report report = Report::andWait)
{
    std::exception_ptr error;
    try {
        co_return co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    // Named, not temporaries: g++ 12 mishandles temporaries inside a co_await expression.
    StackTrace trace = StackTrace::capture();
    QCoro::Task<> handled = handle(std::move(operation), error, std::move(trace), report);
    co_await std::move(handled);
    co_return std::nullopt;
}

// The same for work without a value: whether it got through.
QCoro::Task<bool> guarded(Operation operation, QCoro::Task<> task, Report report = Report::andWait);

// For a side task whose failure must not cost the caller its result (writing down what was
// done, where the disk may be full): logged as above and handed to error reporting, which runs
// on by itself; the caller goes on at once.
void note(Operation operation, std::exception_ptr error, StackTrace trace = StackTrace::capture(1));

// Work that nobody awaits (a callback's, a timer's, a queue's): run on by itself under the guard,
// so that its failure is logged and reported instead of vanishing with the coroutine; then
// afterFailure, where a failure must not leave the run without an end.
void start(Operation operation, QCoro::Task<> task, Report report = Report::andWait,
           std::function<void()> afterFailure = {});

}  // namespace orvelle::failure
