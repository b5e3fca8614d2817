#pragma once

#include "platform/process_runner.h"

#include <QList>

#include <deque>

namespace orvelle::platform::testing {

// Runs nothing: records each call and answers with scripted results, in order. Without a
// scripted result a call succeeds with exit status 0.
class RecordingProcessRunner : public ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        bool detached = false;
        std::optional<QByteArray> standardInput;
        bool leaveRunningAfterTimeout = false;
    };

    // The next run answers with this result.
    void queueResult(ProcessResult result) { answers_.push_back({std::move(result), false}); }
    void queueExitCode(int exitCode)
    {
        ProcessResult result;
        result.exitCode = exitCode;
        queueResult(result);
    }
    // The next run fails to start.
    void queueStartFailure() { answers_.push_back({{}, true}); }
    void setDetachedStarts(bool started) { detachedStarts_ = started; }

    const QList<Call>& calls() const { return calls_; }
    // Forgets the calls so far, for a test that goes through a table of cases with one runner.
    void clearCalls() { calls_.clear(); }

    QCoro::Task<ProcessResult> run(QString program, QStringList arguments, ProcessOptions options = {}) override
    {
        calls_.append({program, arguments, false, options.standardInput, options.leaveRunningAfterTimeout});
        if (answers_.empty()) {
            ProcessResult success;
            success.exitCode = 0;
            co_return success;
        }
        Answer answer = answers_.front();
        answers_.pop_front();
        if (answer.failStart)
            throw ProcessStartError("cannot start " + program.toStdString());
        co_return answer.result;
    }

    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        calls_.append({program, arguments, true, std::nullopt});
        return detachedStarts_;
    }

private:
    QList<Call> calls_;
    struct Answer {
        ProcessResult result;
        bool failStart = false;
    };
    std::deque<Answer> answers_;
    bool detachedStarts_ = true;
};

}  // namespace orvelle::platform::testing
