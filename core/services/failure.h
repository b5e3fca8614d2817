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

// What every operation boundary does with a failure it caught: log it in the one wording the
// whole application uses, then hand it on to error reporting.
QCoro::Task<> handle(QString operation, std::exception_ptr error, StackTrace trace = StackTrace::capture(1));

}  // namespace orvelle::failure
