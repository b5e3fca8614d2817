#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace orvelle::parser {

// Reads one request's arguments (without the program name), does its first half of the work
// and leaves the outcome in AppState's request fields. Never lets an error escape; with
// closeOnError a failed parse ends the process.
QCoro::Task<> parseArgs(QStringList arguments, bool closeOnError = false);

// The paths and links a request names: the work of a run that usually ends without a window.
struct HeadlessWork {
    bool makesLinks = false;  // a path to make a link of
    bool opensLinks = false;  // a link to open
    bool any() const { return makesLinks || opensLinks; }
};
// Judged from the options alone, before anything is loaded or looked at; none for the installer
// hooks, a forced crash and arguments that do not parse.
HeadlessWork headlessWork(const QStringList& arguments);

// What a run started from a terminal says there before doing anything else: the usage for
// "--help" and "-h", the version for "--version", the parser's complaint and the usage for an
// option it does not know. Nothing for every other request.
struct TerminalAnswer {
    QString text;
    int exitStatus = 0;
    bool toStandardError = false;
};
std::optional<TerminalAnswer> terminalAnswer(const QStringList& arguments);

// The parse itself; failures reach the caller.
QCoro::Task<> _parseArgs(QStringList arguments);

// The pause before "forceCrash" fails; tests shorten it.
void setForceCrashDelay(std::chrono::milliseconds delay);

}  // namespace orvelle::parser
