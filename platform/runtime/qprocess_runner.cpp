#include "qprocess_runner.h"

#include "display_choice.h"
#include "next_emission.h"

#include <QProcess>

#include <chrono>
#include <memory>
#include <optional>
#include <tuple>

namespace orvelle::platform {

class ProcessWatcher : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

QCoro::Task<ProcessResult> QProcessRunner::run(QString program, QStringList arguments, ProcessOptions options)
{
    // On the heap: a program left running at its time limit keeps its QProcess beyond this call.
    auto owned = std::make_unique<QProcess>();
    QProcess& process = *owned;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environmentForPrograms());
    if (!options.standardInput)
        process.setStandardInputFile(QProcess::nullDevice());
    if (options.discardOutput) {
        // The program may hand its streams on to an application it launches; that application
        // must not die of a closed pipe once we stop listening.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }

    // QProcess's own signals are private and do not suit awaiting; this relays them. Queued,
    // so the coroutine (which owns the process) never resumes inside the process's own signal.
    ProcessWatcher watcher;
    QObject::connect(&process, &QProcess::stateChanged, &watcher, &ProcessWatcher::changed, Qt::QueuedConnection);
    QObject::connect(&process, &QProcess::finished, &watcher, &ProcessWatcher::changed, Qt::QueuedConnection);

    process.start();
    while (process.state() == QProcess::Starting) {
        auto changed = nextEmission(&watcher, &ProcessWatcher::changed);
        co_await changed;
    }
    if (process.error() == QProcess::FailedToStart)
        throw ProcessStartError(
            QStringLiteral("cannot start %1: %2").arg(program, process.errorString()).toStdString());
    if (options.standardInput) {
        // Written as the program reads; a program that ends without reading it all just ends.
        process.write(*options.standardInput);
        process.closeWriteChannel();
    }

    ProcessResult result;
    const auto deadline =
        options.timeout ? std::optional(std::chrono::steady_clock::now() + *options.timeout) : std::nullopt;
    while (process.state() != QProcess::NotRunning) {
        if (!deadline) {
            auto changed = nextEmission(&watcher, &ProcessWatcher::changed);
            co_await changed;
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        bool changedInTime = false;
        if (left.count() > 0) {
            auto changed = nextEmission(&watcher, &ProcessWatcher::changed, left);
            changedInTime = co_await changed;
        }
        if (!changedInTime && process.state() != QProcess::NotRunning) {
            result.timedOut = true;
            if (!options.discardOutput) {
                result.standardOutput = process.readAllStandardOutput();
                result.standardError = process.readAllStandardError();
            }
            if (options.leaveRunningAfterTimeout) {
                // Deleting a running QProcess kills it: this one goes only once it has ended
                // and been reaped.
                QProcess* left = owned.release();
                QObject::connect(left, &QProcess::finished, left, &QObject::deleteLater);
                co_return result;
            }
            process.kill();
            process.waitForFinished(1000);
            co_return result;
        }
    }
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    if (!options.discardOutput) {
        result.standardOutput = process.readAllStandardOutput();
        result.standardError = process.readAllStandardError();
    }
    co_return result;
}

bool QProcessRunner::startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environmentForPrograms());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

}  // namespace orvelle::platform

#include "qprocess_runner.moc"
