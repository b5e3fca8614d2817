#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

namespace orvelle::logger {

// Resolves the support folder, opens the log in its "log" sub-folder and starts the writer.
// Completes when the writer takes lines. An unusable folder leaves the log closed for the run.
QCoro::Task<> initLogging();

// The folder the log lives in: the support folder's "log".
QString logFolderPath();

// The newest log file in the log folder at the moment of the call (regular files only, never a
// link), or its "log_0.log".
QString getLogFilePath();

// Blocks until every line handed over so far is on disk, or the timeout has passed.
// For the end of the process; returns whether everything was written.
bool flush(std::chrono::milliseconds timeout);

// Writes what was logged so far, within the timeout, and closes the log: back to the state of a
// process that has not opened it yet, so that the next initLogging opens it anew (each test of a
// shared process opens its own). Returns whether everything was written.
bool closeLog(std::chrono::milliseconds timeout);

}  // namespace orvelle::logger

namespace orvelle {

// Each writes one line and returns at once; the caller never waits for the disk nor sees a failure.
void logInfo(const QString& message);
void logWarning(const QString& message);
void logError(const QString& message);

}  // namespace orvelle
