#pragma once

#include "platform/process_runner.h"

namespace orvelle::platform {

class QProcessRunner : public ProcessRunner {
public:
    QCoro::Task<ProcessResult> run(QString program, QStringList arguments, ProcessOptions options = {}) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

}  // namespace orvelle::platform
