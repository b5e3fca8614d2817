#include "error_client.h"

#include "core/diagnostics/logger.h"
#include "platform/runtime/next_emission.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>

#include <algorithm>

#include <cxxabi.h>

#include <atomic>
#include <exception>
#include <memory>

namespace orvelle::reporting {
namespace {

const QString kClientName = QStringLiteral("orvelle.reporting/1");

ErrorClient* terminateClient = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;

QString currentExceptionTypeName()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString result = QString::fromUtf8(status == 0 && name ? name : type->name());
    std::free(name);
    return result;
}

[[noreturn]] void onTerminate()
{
    static std::atomic_flag entered = ATOMIC_FLAG_INIT;
    if (!entered.test_and_set() && terminateClient) {
        try {
            ExceptionRecord record;
            if (const std::exception_ptr error = std::current_exception()) {
                record = exceptionRecord(error, StackTrace::capture());
            } else {
                record.type = QStringLiteral("std::terminate");
                record.value = QStringLiteral("terminate called without an active exception");
                record.stackTrace = StackTrace::capture();
            }
            record.handled = false;
            record.mechanism = QStringLiteral("std::terminate");
            terminateClient->captureFatal(std::move(record));
        } catch (...) {
            // Going down anyway; a failed report must not hide the original error.
        }
    }
    if (previousTerminateHandler)
        previousTerminateHandler();
    std::abort();
}

}  // namespace

ExceptionRecord exceptionRecord(const std::exception_ptr& error, StackTrace stackTrace)
{
    ExceptionRecord record;
    record.stackTrace = std::move(stackTrace);
    if (!error) {
        record.type = QStringLiteral("unknown");
        record.value = QStringLiteral("unknown error");
        return record;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        record.type = currentExceptionTypeName();
        record.value = QString::fromUtf8(e.what());
    } catch (const QString& text) {
        record.type = QStringLiteral("QString");
        record.value = text;
    } catch (...) {
        record.type = currentExceptionTypeName();
        record.value = QStringLiteral("unknown error");
    }
    return record;
}

ErrorClient::ErrorClient(ClientOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      outbox_(options_.outboxFolder, options_.outboxMaxCount, options_.outboxMaxAge)
{
    if (options_.dsn.trimmed().isEmpty())
        return;
    dsn_ = Dsn::parse(options_.dsn);
    if (!dsn_) {
        // The key is part of the DSN, so the value itself stays out of the log.
        logWarning(QStringLiteral("Error reporting is off: the configured reporting endpoint is not a valid DSN"));
        return;
    }
    if (!isConfidentialEndpoint(dsn_->envelopeUrl)) {
        dsn_.reset();
        logWarning(
            QStringLiteral("Error reporting is off: the configured reporting endpoint is not https (plain "
                           "http is taken for this machine's own addresses only)"));
        return;
    }
}

ErrorClient::~ErrorClient()
{
    if (terminateClient == this)
        terminateClient = nullptr;
    // Requests still under way end with the transport; their answers find nobody to tell.
    alive_.reset();
    transport_.reset();
}

Event ErrorClient::newEvent(Level level) const
{
    Event event;
    event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    event.timestamp = QDateTime::currentDateTimeUtc();
    event.level = level;
    event.release = options_.release;
    event.environment = options_.environment;
    event.os = options_.os;
    return event;
}

QString ErrorClient::captureException(ExceptionRecord error)
{
    if (!isActive())
        return QString::fromLatin1(kEmptyEventId);
    Event event = newEvent(Level::error);
    if (options_.attachStacktrace && error.stackTrace.empty())
        event.threadStack = StackTrace::capture(1);
    event.exception = std::move(error);
    return submit(std::move(event), {}, true);
}

QString ErrorClient::captureMessage(const QString& message, Level level, const std::function<void(Scope&)>& withScope)
{
    if (!isActive())
        return QString::fromLatin1(kEmptyEventId);
    Scope scope;
    if (withScope)
        withScope(scope);
    Event event = newEvent(level);
    event.message = message;
    if (options_.attachStacktrace)
        event.threadStack = StackTrace::capture(1);
    return submit(std::move(event), scope.attachments(), true);
}

QString ErrorClient::captureFatal(ExceptionRecord error)
{
    if (!isActive())
        return QString::fromLatin1(kEmptyEventId);
    Event event = newEvent(Level::fatal);
    event.exception = std::move(error);
    return submit(std::move(event), {}, false);
}

QString ErrorClient::submit(Event event, const QList<Attachment>& attachments, bool networkAllowed)
{
    const QString eventId = event.eventId;
    std::optional<Event> filtered =
        options_.beforeSend ? options_.beforeSend(std::move(event), Hint{}) : std::optional<Event>(std::move(event));
    if (!filtered) {
        setOutcome(eventId, Delivery::dropped);
        return eventId;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    BuiltEnvelope envelope = buildEnvelope(*filtered, attachments, options_.homeFolder, now);
    if (!envelope.unreadable.isEmpty())
        logWarning(QStringLiteral("Error report %1 goes without its attachment %2: the file cannot be read")
                       .arg(eventId, envelope.unreadable.join(QStringLiteral(", "))));

    Queued item{eventId, outbox_.store(eventId, envelope.bytes, now), {}};
    if (!networkAllowed) {
        // The process is going down, possibly from another thread: touch nothing else.
        return eventId;
    }
    if (isSuspended()) {
        setOutcome(eventId, item.path.isEmpty() ? Delivery::dropped : Delivery::kept);
        return eventId;
    }
    // Sent from memory: a concurrent start of another run may take the outbox copy first.
    item.bytes = std::move(envelope.bytes);
    setOutcome(eventId, Delivery::pending);
    queue_.push_back(std::move(item));
    // Sending starts from the event loop, never inside the caller.
    QTimer::singleShot(0, this, &ErrorClient::sendNext);
    return eventId;
}

void ErrorClient::sendOutbox()
{
    if (!isActive() || isSuspended())
        return;
    for (const Outbox::Entry& entry : outbox_.pruneAndList(QDateTime::currentDateTimeUtc())) {
        const bool known =
            std::any_of(queue_.begin(), queue_.end(), [&](const Queued& item) { return item.path == entry.path; }) ||
            outcomes_.value(entry.eventId, Delivery::dropped) == Delivery::pending;
        if (known)
            continue;
        setOutcome(entry.eventId, Delivery::pending);
        queue_.push_back({entry.eventId, entry.path, {}});
    }
    QTimer::singleShot(0, this, &ErrorClient::sendNext);
}

void ErrorClient::sendNext()
{
    // One envelope at a time: a rate limit or an unreachable endpoint then stops the rest
    // before they are tried.
    while (!inFlight_ && !queue_.empty()) {
        const Queued item = std::move(queue_.front());
        queue_.pop_front();
        if (isSuspended()) {
            setOutcome(item.eventId, item.path.isEmpty() ? Delivery::dropped : Delivery::kept);
            continue;
        }
        const bool fromOutbox = item.bytes.isEmpty();
        const QByteArray bytes = fromOutbox ? Outbox::read(item.path) : item.bytes;
        if (bytes.isEmpty()) {
            // Another run sent it in the meantime, or the file went away.
            setOutcome(item.eventId, Delivery::dropped);
            continue;
        }
        // The user may have withdrawn consent since it was captured, also while it waited here
        // behind another report: what the filter would drop now never leaves, and waiting
        // longer would not change that.
        if (!passesFilter(item.eventId, bytes)) {
            if (!item.path.isEmpty())
                Outbox::remove(item.path);
            setOutcome(item.eventId, Delivery::dropped);
            continue;
        }
        Transport* http = transport();
        if (!http) {
            setOutcome(item.eventId, item.path.isEmpty() ? Delivery::dropped : Delivery::kept);
            continue;
        }
        TransportRequest request;
        request.url = dsn_->envelopeUrl;
        request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-sentry-envelope")},
                           {QByteArrayLiteral("X-Sentry-Auth"), authHeader(*dsn_, kClientName)}};
        request.body = bytes;
        request.timeout = options_.requestTimeout;
        // The key goes to the configured endpoint only: the transport follows no redirect.
        inFlight_ = true;
        http->post(std::move(request),
                   [this, alive = std::weak_ptr<const bool>(alive_), item](const TransportReply& reply) {
                       if (!alive.expired())
                           onReplyFinished(reply, item);
                   });
    }
    if (!inFlight_ && queue_.empty())
        Q_EMIT idle();
}

bool ErrorClient::passesFilter(const QString& eventId, const QByteArray& envelope) const
{
    if (!options_.beforeSend)
        return true;
    // One that cannot be read back is judged as an event without a message: only consent lets
    // it go, and it is never kept for a later start that could read it no better.
    Event event = readEnvelopeEvent(envelope).value_or(Event{});
    if (event.eventId.isEmpty())
        event.eventId = eventId;
    return options_.beforeSend(std::move(event), Hint{}).has_value();
}

Transport* ErrorClient::transport()
{
    if (transport_ || transportFailed_)
        return transport_.get();
    try {
        transport_ = loadHttpTransport();
    } catch (const std::exception& error) {
        transportFailed_ = true;
        logWarning(QStringLiteral("Error reports stay in the outbox: ") + QString::fromStdString(error.what()));
    }
    return transport_.get();
}

void ErrorClient::onReplyFinished(const TransportReply& reply, const Queued& item)
{
    inFlight_ = false;
    const int status = reply.status;
    const auto delay = rateLimitDelay(status, reply.rateLimits, reply.retryAfter, QDateTime::currentDateTimeUtc());
    if (delay.count() > 0)
        suspendFor(delay);

    Delivery outcome = item.path.isEmpty() ? Delivery::dropped : Delivery::kept;
    if (status >= 200 && status < 300) {
        Outbox::remove(item.path);
        outcome = Delivery::sent;
    } else if (status >= 400 && status < 500 && status != 429) {
        Outbox::remove(item.path);
        logWarning(QStringLiteral("Error report %1 was refused by the endpoint with HTTP status %2")
                       .arg(item.eventId)
                       .arg(status));
        outcome = Delivery::rejected;
    } else if (status != 429) {
        logInfo(QStringLiteral("Error report %1 is kept for a later try: %2")
                    .arg(item.eventId, status ? QStringLiteral("HTTP status %1").arg(status) : reply.error));
        // The rest would only run into the same wall, one timeout after the other; they wait
        // in the outbox for the next start instead. Reports captured later still get a try.
        std::deque<Queued> rest;
        rest.swap(queue_);
        for (const Queued& waiting : rest)
            setOutcome(waiting.eventId, waiting.path.isEmpty() ? Delivery::dropped : Delivery::kept);
    }
    // The next send is queued before anyone hears of this outcome: a listener may end the
    // process and flush() must still see the queue move.
    QTimer::singleShot(0, this, &ErrorClient::sendNext);
    setOutcome(item.eventId, outcome);
}

void ErrorClient::suspendFor(std::chrono::seconds delay)
{
    const QDateTime until = QDateTime::currentDateTimeUtc().addSecs(delay.count());
    if (suspendedUntil_.isValid() && suspendedUntil_ >= until)
        return;
    suspendedUntil_ = until;
    logInfo(QStringLiteral("Error reports are held back for %1 s at the endpoint's request").arg(delay.count()));
    // A long-running window sends the held reports once the endpoint takes them again.
    // A timer cannot wait longer than about 24 days; a day is plenty to look again.
    const auto wait = std::min<std::chrono::milliseconds>(delay + std::chrono::seconds(1), std::chrono::hours(24));
    QTimer::singleShot(wait, this, &ErrorClient::sendOutbox);
}

bool ErrorClient::isSuspended() const
{
    return suspendedUntil_.isValid() && QDateTime::currentDateTimeUtc() < suspendedUntil_;
}

void ErrorClient::setOutcome(const QString& eventId, Delivery outcome)
{
    outcomes_.insert(eventId, outcome);
    Q_EMIT deliveryChanged(eventId, outcome);
}

Delivery ErrorClient::delivery(const QString& eventId) const
{
    return outcomes_.value(eventId, Delivery::dropped);
}

QCoro::Task<Delivery> ErrorClient::waitForDelivery(QString eventId, std::chrono::milliseconds timeout)
{
    QPointer<ErrorClient> self(this);
    const QDeadlineTimer deadline(timeout);
    while (self && self->delivery(eventId) == Delivery::pending && !deadline.hasExpired()) {
        // Any report's change wakes the wait; the loop looks at this one's again. (QCoro's own
        // signal awaiter would leave further emissions of the same turn, one report settling the
        // rest, to an awaiter that is gone by then.)
        auto changed = platform::nextEmission(self.data(), &ErrorClient::deliveryChanged,
                                              std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
        co_await changed;
    }
    co_return self ? self->delivery(eventId) : Delivery::kept;
}

bool ErrorClient::flush(std::chrono::milliseconds timeout)
{
    if (!inFlight_ && queue_.empty())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &ErrorClient::idle, &loop, &QEventLoop::quit);
    timer.start(timeout);
    loop.exec();
    return !inFlight_ && queue_.empty();
}

void ErrorClient::installTerminateHandler()
{
    terminateClient = this;
    const std::terminate_handler previous = std::set_terminate(&onTerminate);
    if (previous != &onTerminate)
        previousTerminateHandler = previous;
}

}  // namespace orvelle::reporting
