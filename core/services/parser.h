#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>
#include <functional>

namespace orvelle::parser {

// Reads one request's arguments (without the program name), does its first half of the work
// and leaves the outcome in AppState's request fields. Never lets an error escape; with
// closeOnError a failed parse ends the process.
QCoro::Task<> parseArgs(QStringList arguments, bool closeOnError = false);

// Whether the arguments name paths or links to handle, the work of a run that usually ends
// without a window. Judged from the options alone, before anything is loaded or looked at.
bool asksForHeadlessWork(const QStringList& arguments);
// Whether, in the same way, the arguments hold a link to open, or a path to make a link of.
bool asksToOpenLinks(const QStringList& arguments);
bool asksToMakeLinks(const QStringList& arguments);

// The parse itself; failures reach the caller.
QCoro::Task<> _parseArgs(QStringList arguments);

// The pause before "forceCrash" fails; tests shorten it.
void setForceCrashDelay(std::chrono::milliseconds delay);

}  // namespace orvelle::parser
