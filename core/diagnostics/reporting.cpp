#include "reporting.h"

#include "core/files/background.h"
#include "failure.h"
#include "logger.h"
#include "core/models/app_state.h"
#include "orvelle/build_settings.h"
#include "platform/device_info.h"
#include "platform/path_service.h"
#include "platform/runtime/service_registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageAuthenticationCode>

#include <algorithm>
#include <stdexcept>

namespace orvelle {

using namespace std::chrono_literals;

namespace {

// A run that reports and then ends waits this long for its report at most; an unreachable
// endpoint must not hold up the end of a headless run.
constexpr auto kReportWait = 1s;
// The user waits at the dialog for an issue report; past this it is kept for a later start.
constexpr auto kIssueReportWait = 15s;
// The log writer needs far less than this for its last few lines; a stuck disk must not keep
// the report from leaving.
constexpr auto kLogFlushWait = 1s;

const QString kIssueReportMarker = QStringLiteral("Issue Report from");
const QString kUninstalledApp = QStringLiteral("Uninstalled app");

struct ReportRefused : std::runtime_error {
    ReportRefused() : std::runtime_error("the reporting endpoint refused the report") {}
};

// Orvelle's own application id, made once with "systemd-id128 new". Reports name the machine by
// an id derived from its machine id with this one, as sd_id128_get_machine_app_specific() does:
// the maker can tell one machine's reports apart, while the machine id, which other programs use
// and which must not leave the machine, cannot be recovered from it nor matched with another
// application's id. Never to change: a machine's reports would no longer match its earlier ones.
constexpr char kApplicationId[] = "5ed62507ad6544329512b1fafaaf469b";

// The machine id as the 16 bytes systemd keys with: machine-id's 32 hex digits, or a Mac's
// IOPlatformUUID with its dashes. An id of another form keys with its text.
QByteArray machineIdKey(const QString& machineId)
{
    QString digits = machineId.trimmed();
    digits.remove(QLatin1Char('-'));
    const bool hex = digits.size() == 32 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
                         return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
                     });
    return hex ? QByteArray::fromHex(digits.toLatin1()) : machineId.toUtf8();
}

// HMAC-SHA256 of the application id keyed by the machine id, cut to 128 bits and marked as a
// random (version 4) UUID, written as 32 lower-case hex digits.
QString appSpecificId(const QString& machineId)
{
    QByteArray id = QMessageAuthenticationCode::hash(QByteArray::fromHex(kApplicationId), machineIdKey(machineId),
                                                     QCryptographicHash::Sha256)
                        .left(16);
    id[6] = static_cast<char>((id[6] & 0x0f) | 0x40);
    id[8] = static_cast<char>((id[8] & 0x3f) | 0x80);
    return QString::fromLatin1(id.toHex());
}

// A report the endpoint refuses (too large, for one) counts as failed like a thrown error, so
// the retry without the log gets its chance. Handed the client, which tells when it has gone with
// its reporting while the log was being written.
QCoro::Task<reporting::Delivery> sendIssueReport(QPointer<reporting::ErrorClient> client, QString text, bool withLog)
{
    std::function<void(reporting::Scope&)> withScope;
    if (withLog) {
        // The last lines, the steps that led to the report among them, may still be queued for
        // the log writer; the file is chosen after they are written, as they may start a new one.
        // Waited for off the event loop: the user is at the window.
        auto flushing = background::run([] { return logger::flush(kLogFlushWait); });
        co_await flushing;
        const QString logFile = logger::getLogFilePath();
        withScope = [logFile](reporting::Scope& scope) {
            scope.addAttachment({logFile, QFileInfo(logFile).fileName(), QStringLiteral("text/plain")});
        };
    }
    if (!client)
        co_return reporting::Delivery::dropped;
    const QString eventId = client->isActive() ? client->captureMessage(text, reporting::Level::info, withScope)
                                               : Reporting::emptyEventId();
    const reporting::Delivery outcome = co_await client->waitForDelivery(eventId, kIssueReportWait);
    if (outcome == reporting::Delivery::rejected)
        throw ReportRefused();
    co_return outcome;
}

}  // namespace

Reporting::Reporting(const AppState& state) : Reporting(state, Options{}) {}

Reporting::Reporting(const AppState& state, Options options) : state_(state), options_(std::move(options)) {}

Reporting::~Reporting()
{
    delete client_.data();
}

reporting::ClientOptions Reporting::clientOptions()
{
    reporting::ClientOptions options;
    options.dsn = QString::fromUtf8(build::kReportingDsn);
    options.release = QString::fromUtf8(build::kRelease);
    options.environment = QStringLiteral("production");
    options.attachStacktrace = true;
    return options;
}

QCoro::Task<> Reporting::init(AppRunner appRunner)
{
    // Named, not a temporary: g++ 12 mishandles temporaries with destructors inside co_await.
    reporting::ClientOptions options = clientOptions();
    co_await init(std::move(appRunner), std::move(options));
}

QCoro::Task<> Reporting::init(AppRunner appRunner, reporting::ClientOptions options)
{
    // A developer build never starts the client; its errors still reach the log.
    if (state_.channel != QLatin1String("LOCAL"))
        co_await startClient(std::move(options));

    std::exception_ptr escaped;
    try {
        co_await appRunner();
    } catch (...) {
        escaped = std::current_exception();
    }
    if (escaped) {
        StackTrace trace = StackTrace::capture();
        QString mechanism = QStringLiteral("appRunner");
        co_await reportUncaught(escaped, std::move(trace), std::move(mechanism));
    }
}

QCoro::Task<> Reporting::startClient(reporting::ClientOptions options)
{
    deviceId_ = co_await getDeviceId();

    auto& registry = platform::ServiceRegistry::instance();
    if (options.outboxFolder.isEmpty()) {
        if (auto paths = registry.find<platform::PathService>()) {
            options.outboxFolder = paths->supportFolder() + QStringLiteral("/outbox");
            if (options.homeFolder.isEmpty())
                options.homeFolder = paths->homeFolder();
        }
    }
    if (options.os.name.isEmpty()) {
        if (auto device = registry.find<platform::DeviceInfo>())
            options.os = device->operatingSystem();
    }
    options.beforeSend = [this](reporting::Event event, const reporting::Hint& hint) {
        return beforeSend(std::move(event), hint);
    };

    delete client_.data();
    client_ = new reporting::ErrorClient(std::move(options), QCoreApplication::instance());
    if (client_->isActive()) {
        client_->installTerminateHandler();
        client_->sendOutbox();
    }
}

QCoro::Task<> Reporting::reportUncaught(std::exception_ptr error, StackTrace trace, QString mechanism)
{
    logError(QStringLiteral("Uncaught error: ") + failure::describe(error) + QStringLiteral("\nstackTrace: ") +
             trace.toString());
    if (!isActive())
        co_return;
    reporting::ExceptionRecord record = reporting::exceptionRecord(error, std::move(trace));
    record.handled = false;
    record.mechanism = mechanism;
    const QString eventId = client_->captureException(std::move(record));
    co_await client_->waitForDelivery(eventId, kReportWait);
}

bool Reporting::isActive() const
{
    return client_ && client_->isActive();
}

reporting::ErrorClient* Reporting::client() const
{
    return client_.data();
}

QCoro::Task<QString> Reporting::captureException(std::exception_ptr error, std::optional<StackTrace> stackTrace)
{
    reporting::ExceptionRecord record = reporting::exceptionRecord(error, stackTrace.value_or(StackTrace()));
    co_return co_await captureCaught(std::move(record));
}

QCoro::Task<QString> Reporting::captureException(QString error, std::optional<StackTrace> stackTrace)
{
    reporting::ExceptionRecord record;
    record.type = QStringLiteral("Error");
    record.value = error;
    record.stackTrace = stackTrace.value_or(StackTrace());
    co_return co_await captureCaught(std::move(record));
}

QCoro::Task<QString> Reporting::captureCaught(reporting::ExceptionRecord record)
{
    if (options_.observeCaptures)
        options_.observeCaptures(record);
    if (!isActive())
        co_return emptyEventId();
    QPointer<reporting::ErrorClient> client = client_;
    const QString eventId = client->captureException(std::move(record));
    co_await client->waitForDelivery(eventId, kReportWait);
    co_return eventId;
}

QCoro::Task<QString> Reporting::captureMessage(QString message, std::function<void(reporting::Scope&)> withScope)
{
    if (!isActive())
        co_return emptyEventId();
    co_return client_->captureMessage(message, reporting::Level::info, withScope);
}

QCoro::Task<> Reporting::captureUninstallApp()
{
    if (!isActive())
        co_return;
    QPointer<reporting::ErrorClient> client = client_;
    QString message = kUninstalledApp;
    std::function<void(reporting::Scope&)> noScope;
    const QString eventId = co_await captureMessage(std::move(message), std::move(noScope));
    // The installer ends the process right after this.
    if (client)
        co_await client->waitForDelivery(eventId, kReportWait);
}

QCoro::Task<std::optional<QString>> Reporting::getDeviceId()
{
    if (deviceId_) {
        // A copy: QCoro moves from whatever lvalue it is handed in co_return.
        std::optional<QString> held = deviceId_;
        co_return held;
    }
    try {
        const auto device = platform::ServiceRegistry::instance().find<platform::DeviceInfo>();
        if (!device)
            co_return std::nullopt;
        const QString machineId = device->machineUniqueId();
        if (machineId.isEmpty())
            co_return std::nullopt;
        co_return appSpecificId(machineId);
    } catch (...) {
        // Reports then go without a user id; nothing to tell anyone about.
        co_return std::nullopt;
    }
}

QCoro::Task<IssueReportOutcome> Reporting::reportIssue(QString contactEmail, QString description)
{
    if (!isActive())
        co_return IssueReportOutcome::notSent;
    const QPointer<reporting::ErrorClient> client = client_;
    const QString text =
        QStringLiteral("Issue Report from: ") + contactEmail + QStringLiteral("\n\nmessage:\n") + description;
    std::optional<reporting::Delivery> outcome;
    try {
        outcome = co_await sendIssueReport(client, text, true);
    } catch (...) {
    }
    if (!outcome) {
        std::exception_ptr error;
        try {
            outcome = co_await sendIssueReport(client, text, false);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            logError(QStringLiteral("Failed to report issue: ") + failure::describe(error));
            co_return IssueReportOutcome::notSent;
        }
    }
    switch (*outcome) {
        case reporting::Delivery::sent:
            co_return IssueReportOutcome::delivered;
        case reporting::Delivery::pending:  // still on its way; the outbox holds it if this run ends first
        case reporting::Delivery::kept:
            co_return IssueReportOutcome::keptForLater;
        case reporting::Delivery::dropped:
        case reporting::Delivery::rejected:
            break;
    }
    co_return IssueReportOutcome::notSent;
}

std::optional<reporting::Event> Reporting::beforeSend(reporting::Event event, const reporting::Hint&) const
{
    if (!state_.anonymTelemetry.value_or(false)) {
        const QString text = event.message.value_or(QString());
        if (!text.contains(kIssueReportMarker)) {
            if (text.contains(kUninstalledApp))
                return event;
            return std::nullopt;
        }
    }
    event.user = reporting::User{deviceId_};
    return event;
}

bool Reporting::flush(std::chrono::milliseconds timeout)
{
    return !client_ || client_->flush(timeout);
}

}  // namespace orvelle
