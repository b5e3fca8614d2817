#pragma once

// How error reports reach their endpoint. Most runs never send one, so the HTTP stack (Qt's
// network module with its TLS, proxy and Kerberos libraries) is not part of the application's
// start-up: it lives in a plug-in of its own (OrvelleHttpTransport) that is loaded the first time
// a report leaves.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace orvelle::reporting {

struct TransportRequest {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout{10'000};
};

struct TransportReply {
    int status = 0;         // the HTTP status; 0 when no answer came
    QByteArray rateLimits;  // X-Sentry-Rate-Limits
    QByteArray retryAfter;  // Retry-After
    QString error;          // why no answer came, or the transport's wording of a failed one
};

class Transport {
public:
    virtual ~Transport() = default;
    // Posts the body; done runs once, on the event loop, with the outcome. Redirects are never
    // followed: the request's headers go to the given address only.
    virtual void post(TransportRequest request, std::function<void(TransportReply)> done) = 0;
};

// What the HTTP plug-in provides.
class TransportMaker {
public:
    virtual ~TransportMaker() = default;
    virtual std::unique_ptr<Transport> makeTransport() = 0;
};

inline constexpr QLatin1String kHttpTransportPlugin("OrvelleHttpTransport");

// A transport of the HTTP plug-in. Throws std::runtime_error with the reason when the plug-in
// cannot be loaded.
std::unique_ptr<Transport> loadHttpTransport();

}  // namespace orvelle::reporting

#define ORVELLE_TRANSPORT_MAKER_IID "app.orvelle.reporting.TransportMaker/1"
Q_DECLARE_INTERFACE(orvelle::reporting::TransportMaker, ORVELLE_TRANSPORT_MAKER_IID)
