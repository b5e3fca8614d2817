#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace orvelle::platform {

struct ProcessResult {
    int exitCode = -1;
    // The program ended by a signal or crash: exitCode means nothing then.
    bool crashed = false;
    // The time limit passed before the program ended by itself; it was stopped, unless the
    // caller asked for it to be left running.
    bool timedOut = false;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return !crashed && !timedOut && exitCode == 0; }
};

struct ProcessOptions {
    // Unset: wait for the program however long it runs.
    std::optional<std::chrono::milliseconds> timeout;
    // Send the program's output nowhere instead of collecting it.
    bool discardOutput = false;
    // Written to the program's standard input, which is then closed; unset: the program reads
    // nothing. Keeps data such as clipboard text off the command line.
    std::optional<QByteArray> standardInput;
    // At the time limit the program is left running instead of stopped: an opener that is still
    // running may be the very application it was asked to start.
    bool leaveRunningAfterTimeout = false;
};

// The program could not be started at all (not found, not executable).
class ProcessStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a program with an argument list and waits for its end. There is never a shell between
// the caller and the program, so no character of an argument is interpreted.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Throws ProcessStartError when the program cannot be started.
    virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments, ProcessOptions options = {}) = 0;

    // Starts a program that outlives the call (an application launched for the user) without
    // waiting for it. Returns whether it was started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

}  // namespace orvelle::platform
