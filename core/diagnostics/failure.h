#pragma once

#include "stack_trace.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

namespace orvelle::failure {

// The text form of a caught error: the exception's message, or a note for unknown types.
QString describe(const std::exception_ptr& error);

// "Error during <operation> with <error>\nstackTrace: <trace>"
QString message(const QString& operation, const QString& error, const StackTrace& trace);

// Whether the catcher waits for the report to get through (it ends the process or the request
// next) or goes on at once (errors arriving on a stream, link resolution errors).
enum class Report { andWait, withoutWaiting };

// What every operation boundary does with a failure it caught: log it in the one wording the
// whole application uses, then hand it on to error reporting. Waiting is bounded to about a
// second, so an unreachable endpoint never holds up the end of a run.
QCoro::Task<> handle(QString operation, std::exception_ptr error, StackTrace trace = StackTrace::capture(1),
                     Report report = Report::andWait);

}  // namespace orvelle::failure
