#pragma once

// Our own client of the public Sentry envelope protocol. It is deliberately small and keeps to
// what the application relies on (start with a configuration, an is-active test, capture of an
// error or a message, attachments through a scope, one filter per event), so that a vendor SDK
// can replace it behind the same calls.

#include "envelope.h"
#include "event.h"
#include "outbox.h"
#include "transport.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace orvelle::reporting {

enum class Delivery {
    pending,   // handed to the transport, no answer yet
    sent,      // the endpoint took it
    kept,      // not sent now (network failure, rate limit, slow endpoint); waits in the outbox
    dropped,   // filtered out, or nowhere to keep it
    rejected,  // the endpoint refused it for good (4xx other than 429)
};

// The client's configuration. Features the application switches off (native crash handling,
// session tracking, performance tracing, client reports, the module list) are simply not part
// of this client; every event carries the current stack as the application asks.
struct ClientOptions {
    QString dsn;  // empty: the client stays inactive
    QString release;
    QString environment;
    bool attachStacktrace = true;
    BeforeSend beforeSend;
    platform::OperatingSystemInfo os;
    QString homeFolder;    // written as "~" in paths that leave the machine
    QString outboxFolder;  // empty: nothing survives the process
    int outboxMaxCount = 30;
    std::chrono::hours outboxMaxAge{24 * 30};
    std::chrono::milliseconds requestTimeout{10'000};
};

class ErrorClient : public QObject {
    Q_OBJECT
public:
    // A missing or malformed DSN leaves the client inactive; the latter is logged.
    explicit ErrorClient(ClientOptions options, QObject* parent = nullptr);
    ~ErrorClient() override;

    bool isActive() const { return dsn_.has_value(); }

    // Each returns the event id, or kEmptyEventId when the client is inactive. Sending happens
    // in the background; delivery() and waitForDelivery() tell how it went.
    QString captureException(ExceptionRecord error);
    // withScope may add attachments; what it throws reaches the caller and nothing is sent.
    QString captureMessage(const QString& message, Level level, const std::function<void(Scope&)>& withScope = {});

    // For a process that is going down: filtered and written to the outbox at once, without
    // touching the network or the event loop. The next start sends it.
    QString captureFatal(ExceptionRecord error);

    Delivery delivery(const QString& eventId) const;
    // Completes when the event is no longer pending, or when the timeout has passed.
    QCoro::Task<Delivery> waitForDelivery(QString eventId, std::chrono::milliseconds timeout);

    // Sends what earlier runs (or earlier failures of this run) left in the outbox.
    void sendOutbox();

    // Lets the event loop run until nothing is left to send or the timeout has passed; what is
    // unsent by then stays in the outbox. For the end of the process.
    bool flush(std::chrono::milliseconds timeout);

    // Whether the endpoint asked us to hold back events for now.
    bool isSuspended() const;

    // Errors that nobody catches reach std::terminate; the handler captures them through this
    // client (and its filter) before the process goes down.
    void installTerminateHandler();

Q_SIGNALS:
    void deliveryChanged(const QString& eventId, orvelle::reporting::Delivery outcome);
    void idle();

private:
    struct Queued {
        QString eventId;
        QString path;      // the envelope in the outbox, or empty
        QByteArray bytes;  // the envelope of this run's captures; earlier runs' are read when sent
    };

    Event newEvent(Level level) const;
    QString submit(Event event, const QList<Attachment>& attachments, bool networkAllowed);
    void setOutcome(const QString& eventId, Delivery outcome);
    void sendNext();
    // Whether an envelope kept from earlier may still leave the machine.
    bool passesFilter(const QString& eventId, const QByteArray& envelope) const;
    void onReplyFinished(const TransportReply& reply, const Queued& item);
    // The transport, loaded with the first send; none when it cannot be loaded.
    Transport* transport();
    void suspendFor(std::chrono::seconds delay);

    ClientOptions options_;
    std::optional<Dsn> dsn_;
    Outbox outbox_;
    std::unique_ptr<Transport> transport_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    bool transportFailed_ = false;
    std::deque<Queued> queue_;
    bool inFlight_ = false;
    QDateTime suspendedUntil_;
    QHash<QString, Delivery> outcomes_;
};

}  // namespace orvelle::reporting
