#pragma once

#include "core/models/app_state.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace orvelle {
class Reporting;
}

namespace orvelle::parser {

// The pause before the "forceCrash" option fails, long enough to see the run going.
inline constexpr std::chrono::milliseconds kForceCrashDelay{4000};

// Reads one request from its arguments (without the program name) and does its first half of the
// work: makes the links of the paths, or resolves the link. Never lets an error escape: a failed
// parse is logged and reported, and gives nothing. An uninstall's notice goes to reporting.
QCoro::Task<std::optional<Request>> tryReadRequest(QStringList arguments, Reporting& reporting,
                                                   std::chrono::milliseconds forceCrashDelay = kForceCrashDelay);
// The same, where a failed parse reads as a request for the window.
QCoro::Task<Request> readRequest(QStringList arguments, Reporting& reporting,
                                 std::chrono::milliseconds forceCrashDelay = kForceCrashDelay);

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

}  // namespace orvelle::parser
