#include "failure.h"

#include "logger.h"
#include "reporting.h"

#include <stdexcept>

namespace orvelle::failure {

QString describe(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& text) {
        return text;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString message(const QString& operation, const QString& error, const StackTrace& trace)
{
    return QStringLiteral("Error during ") + operation + QStringLiteral(" with ") + error +
           QStringLiteral("\nstackTrace: ") + trace.toString();
}

QCoro::Task<> handle(QString operation, std::exception_ptr error, StackTrace trace, Report report)
{
    logError(message(operation, describe(error), trace));
    if (report == Report::andWait) {
        std::optional<StackTrace> reported = std::move(trace);
        co_await Reporting::captureException(error, std::move(reported));
    } else {
        Reporting::captureException(error, std::move(trace));  // runs on by itself
    }
}

}  // namespace orvelle::failure
