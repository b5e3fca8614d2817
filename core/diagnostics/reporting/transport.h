#pragma once

// How error reports reach their endpoint. Most runs never send one, so the HTTP stack (Qt's
// network module with its TLS, proxy and Kerberos libraries) is not part of the application's
// start-up: it lives in a module of its own that is loaded the first time a report leaves.

#include <QByteArray>
#include <QList>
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

// Loads the HTTP module installed beside this library. Throws std::runtime_error with the reason
// when it cannot be loaded.
std::unique_ptr<Transport> loadHttpTransport();

}  // namespace orvelle::reporting

// The module's one entry; the caller owns what it returns.
extern "C" using OrvelleCreateHttpTransport = orvelle::reporting::Transport * ();
inline constexpr const char* kCreateHttpTransportSymbol = "orvelle_create_http_transport";
