#include "qprocess_runner.h"

#include <QCoro/QCoroSignal>
#include <QProcess>

namespace orvelle::platform {

QCoro::Task<ProcessResult> QProcessRunner::run(QString program, QStringList arguments, ProcessOptions options)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (options.discardOutput) {
        // The program may hand its streams on to an application it launches; that application
        // must not die of a closed pipe once we stop listening.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }

    process.start();
    while (process.state() == QProcess::Starting) {
        auto changed = qCoro(&process, &QProcess::stateChanged);
        co_await changed;
    }
    if (process.error() == QProcess::FailedToStart)
        throw ProcessStartError(QStringLiteral("cannot start %1: %2").arg(program, process.errorString()).toStdString());

    ProcessResult result;
    if (process.state() != QProcess::NotRunning) {
        if (options.timeout) {
            auto wait = qCoro(&process, &QProcess::finished, *options.timeout);
            const auto finished = co_await wait;
            if (!finished) {
                result.timedOut = true;
                result.standardOutput = process.readAllStandardOutput();
                result.standardError = process.readAllStandardError();
                process.kill();
                process.waitForFinished(1000);
                co_return result;
            }
        } else {
            auto wait = qCoro(&process, &QProcess::finished);
            co_await wait;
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
