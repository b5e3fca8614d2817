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

struct AppState;

// The application's error reporting: sets the client up at process start, decides in
// beforeSend what may leave the machine, and offers the capture operations the core calls. The
// core owns one for the run and hands it to whoever reports; it reads the consent and the channel
// from the application state it is handed, which outlives it.
class Reporting {
public:
    using AppRunner = std::function<QCoro::Task<>()>;
    using CaptureObserver = std::function<void(const reporting::ExceptionRecord&)>;

    struct Options {
        // Sees every error handed to captureException, whether reporting is active or not; what it
        // throws reaches the caller as a failing report would. Tests watch what is reported here.
        CaptureObserver observeCaptures;
    };

    explicit Reporting(const AppState& state);
    Reporting(const AppState& state, Options options);
    ~Reporting();
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

    // The empty event id, returned when nothing was sent because reporting is not active.
    static QString emptyEventId() { return QString::fromLatin1(reporting::kEmptyEventId); }

    // Starts the client (never in "LOCAL" builds) with its handler for errors that reach
    // std::terminate, then runs appRunner; an error escaping appRunner is logged and reported
    // as unhandled. Completes after appRunner has.
    QCoro::Task<> init(AppRunner appRunner);
    QCoro::Task<> init(AppRunner appRunner, reporting::ClientOptions options);

    // The configuration of the build: endpoint, release and environment. init adds the
    // filter, the outbox under the support folder and the operating system.
    static reporting::ClientOptions clientOptions();

    // Reports a caught error. Completes once the report is through, or after a second at the
    // latest (it then waits in the outbox), so that callers who end the process next may wait.
    QCoro::Task<QString> captureException(std::exception_ptr error,
                                          std::optional<StackTrace> stackTrace = std::nullopt);
    // An error known only by its text.
    QCoro::Task<QString> captureException(QString error, std::optional<StackTrace> stackTrace = std::nullopt);

    // A message at level info, with what withScope adds to it (an attachment, say); answers the
    // event's id, the empty one while reporting is inactive.
    QCoro::Task<QString> captureMessage(QString message, std::function<void(reporting::Scope&)> withScope = {});
    QCoro::Task<> captureUninstallApp();
    // This machine's id for Orvelle's reports: derived from the system's machine id, never the
    // machine id itself. Absent when the system has none or it cannot be read.
    QCoro::Task<std::optional<QString>> getDeviceId();

    // Sends the user's issue report with the newest log file; never fails to the caller.
    QCoro::Task<IssueReportOutcome> reportIssue(QString contactEmail, QString description);

    // The filter every event passes before it leaves the machine.
    std::optional<reporting::Event> beforeSend(reporting::Event event, const reporting::Hint& hint) const;

    bool isActive() const;

    // For the end of the process: lets pending sends finish within timeout; the rest stays
    // in the outbox for the next start.
    bool flush(std::chrono::milliseconds timeout);

    // The client, for tests and for waiting on one event's delivery; null when inactive.
    reporting::ErrorClient* client() const;

private:
    QCoro::Task<> startClient(reporting::ClientOptions options);
    QCoro::Task<> reportUncaught(std::exception_ptr error, StackTrace trace, QString mechanism);
    QCoro::Task<QString> captureCaught(reporting::ExceptionRecord record);

    const AppState& state_;
    const Options options_;
    QPointer<reporting::ErrorClient> client_;
    std::optional<QString> deviceId_;
};

}  // namespace orvelle
