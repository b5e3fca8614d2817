#pragma once

#include "core/diagnostics/reporting/error_client.h"
#include "stack_trace.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace orvelle {

// What became of an issue report, so that the user is told the truth.
enum class IssueReportOutcome {
    delivered,     // the maker has it
    keptForLater,  // it could not be sent now and goes out at a later start
    notSent,       // reporting is off in this build, or it failed for good
};

// The application's error reporting: sets the client up at process start, decides in
// beforeSend what may leave the machine, and offers the capture operations the core calls.
class Reporting {
public:
    using AppRunner = std::function<QCoro::Task<>()>;

    // The empty event id, returned when nothing was sent because reporting is not active.
    static QString emptyEventId() { return QString::fromLatin1(reporting::kEmptyEventId); }

    // Starts the client (never in "LOCAL" builds) with its handler for errors that reach
    // std::terminate, then runs appRunner; an error escaping appRunner is logged and reported
    // as unhandled. Completes after appRunner has.
    static QCoro::Task<> init(AppRunner appRunner);
    static QCoro::Task<> init(AppRunner appRunner, reporting::ClientOptions options);

    // The configuration of the build: endpoint, release and environment. init adds the
    // filter, the outbox under the support folder and the operating system.
    static reporting::ClientOptions clientOptions();

    // Reports a caught error. Completes once the report is through, or after a second at the
    // latest (it then waits in the outbox), so that callers who end the process next may wait.
    static QCoro::Task<QString> captureException(std::exception_ptr error,
                                                 std::optional<StackTrace> stackTrace = std::nullopt);
    // An error known only by its text.
    static QCoro::Task<QString> captureException(QString error, std::optional<StackTrace> stackTrace = std::nullopt);

    // A message at level info, with what withScope adds to it (an attachment, say); answers the
    // event's id, the empty one while reporting is inactive.
    static QCoro::Task<QString> captureMessage(QString message, std::function<void(reporting::Scope&)> withScope = {});
    static QCoro::Task<> captureUninstallApp();
    // This machine's id for Orvelle's reports: derived from the system's machine id, never the
    // machine id itself. Absent when the system has none or it cannot be read.
    static QCoro::Task<std::optional<QString>> getDeviceId();

    // Sends the user's issue report with the newest log file; never fails to the caller.
    static QCoro::Task<IssueReportOutcome> reportIssue(QString contactEmail, QString description);

    // The filter every event passes before it leaves the machine.
    static std::optional<reporting::Event> beforeSend(reporting::Event event, const reporting::Hint& hint);

    static bool isActive();

    // For the end of the process: lets pending sends finish within timeout; the rest stays
    // in the outbox for the next start.
    static bool flush(std::chrono::milliseconds timeout);

    // The client, for tests and for waiting on one event's delivery; null when inactive.
    static reporting::ErrorClient* client();

    // Back to the state of process start. Tests only.
    static void resetForTesting();

    // Tests see every error handed to captureException, whether reporting is active or not; what
    // the observer throws reaches the caller as a failing report would.
    static void observeCapturesForTesting(std::function<void(const reporting::ExceptionRecord&)> observer);

private:
    static QCoro::Task<> startClient(reporting::ClientOptions options);
    static QCoro::Task<reporting::Delivery> sendIssueReport(QString text, bool withLog);
    static QCoro::Task<> reportUncaught(std::exception_ptr error, StackTrace trace, QString mechanism);
    static QCoro::Task<QString> captureCaught(reporting::ExceptionRecord record);

    static inline QPointer<reporting::ErrorClient> client_;
    static inline std::optional<QString> deviceId_;
    static inline std::function<void(const reporting::ExceptionRecord&)> captureObserver_;
};

}  // namespace orvelle
