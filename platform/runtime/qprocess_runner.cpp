#include "qprocess_runner.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QProcess>
#include <QTimer>

namespace orvelle::platform {

QCoro::Task<ProcessResult> QProcessRunner::run(QString program, QStringList arguments, ProcessOptions options)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Programs such as xdg-open may hand their streams on to the application they launch;
    // that application must not die of a closed pipe once we stop listening.
    process.setStandardInputFile(QProcess::nullDevice());

    const bool started = co_await qCoro(process).start();
    if (!started)
        throw ProcessStartError(QStringLiteral("cannot start %1: %2").arg(program, process.errorString()).toStdString());

    ProcessResult result;
    if (process.state() != QProcess::NotRunning) {
        const auto timeout = options.timeout.value_or(std::chrono::milliseconds(-1));
        const bool finished = co_await qCoro(process).waitForFinished(timeout);
        if (!finished && process.state() != QProcess::NotRunning) {
            result.timedOut = true;
            result.standardOutput = process.readAllStandardOutput();
            result.standardError = process.readAllStandardError();
            process.kill();
            process.waitForFinished(1000);
            co_return result;
        }
    }
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    co_return result;
}

bool QProcessRunner::startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

}  // namespace orvelle::platform
