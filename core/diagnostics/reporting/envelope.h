#pragma once

// The wire format of error reports: the reporting endpoint's address (a DSN) and the
// envelope that carries one event and its attachments.

#include "event.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>

#include <chrono>
#include <optional>

namespace orvelle::reporting {

// "https://<public key>@<host>[:port][/<path>]/<project id>"
struct Dsn {
    QUrl envelopeUrl;  // <scheme>://<host>[:port][/<path>]/api/<project id>/envelope/
    QString publicKey;
    QString projectId;

    // Nothing for anything that is not a usable DSN.
    static std::optional<Dsn> parse(const QString& text);
};

// Whether reports may go to this endpoint: over https, or over plain http to this machine itself
// (127.0.0.0/8, ::1, "localhost"), where tests and a local relay listen. Anywhere else plain http
// would let the network read the reports and the key.
bool isConfidentialEndpoint(const QUrl& endpoint);

// The value of the X-Sentry-Auth header of every request.
QByteArray authHeader(const Dsn& dsn, const QString& clientName);

// The event as the endpoint reads it. Paths below homeFolder are written as "~/...", so that
// the user's name does not travel with stack frames and error texts.
QByteArray eventPayload(const Event& event, const QString& homeFolder);

struct BuiltEnvelope {
    QByteArray bytes;
    QStringList unreadable;  // attachments left out because their file could not be read
};

// The envelope of one event: header line, the event item, then one item per attachment
// whose file is a regular file that can be read now, its home folder paths written as the
// event's are. The reporting key is left out on purpose: envelopes wait in the outbox on disk
// and the request carries the key anyway.
BuiltEnvelope buildEnvelope(const Event& event, const QList<Attachment>& attachments, const QString& homeFolder,
                            const QDateTime& sentAt);

// The event of an envelope that buildEnvelope wrote, as far as the filter looks at it: id, level,
// message and error. Nothing when the envelope cannot be read back.
std::optional<Event> readEnvelopeEvent(const QByteArray& envelope);

// How long to hold back further events after a response: from X-Sentry-Rate-Limits (limits
// that cover events), else from Retry-After on a 429 (seconds or an HTTP date), else 60 s
// on a 429. Zero when nothing is limited.
std::chrono::seconds rateLimitDelay(int httpStatus, const QByteArray& rateLimits, const QByteArray& retryAfter,
                                    const QDateTime& now);

}  // namespace orvelle::reporting
