// The HTTP plug-in: Qt's network access manager behind the reporting transport.
#include "transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvelle::reporting {
namespace {

class QtHttpTransport : public Transport {
public:
    void post(TransportRequest request, std::function<void(TransportReply)> done) override
    {
        QNetworkRequest http(request.url);
        for (const auto& [name, value] : request.headers) http.setRawHeader(name, value);
        http.setTransferTimeout(static_cast<int>(request.timeout.count()));
        http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager_.post(http, request.body);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            reply->deleteLater();
            TransportReply outcome;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            outcome.status = status.isValid() ? status.toInt() : 0;
            outcome.rateLimits = reply->rawHeader(QByteArrayLiteral("X-Sentry-Rate-Limits"));
            outcome.retryAfter = reply->rawHeader(QByteArrayLiteral("Retry-After"));
            outcome.error = reply->errorString();
            done(outcome);
        });
    }

private:
    QNetworkAccessManager manager_;
};

class HttpTransportPlugin : public QObject, public TransportMaker {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORVELLE_TRANSPORT_MAKER_IID)
    Q_INTERFACES(orvelle::reporting::TransportMaker)

public:
    std::unique_ptr<Transport> makeTransport() override { return std::make_unique<QtHttpTransport>(); }
};

}  // namespace
}  // namespace orvelle::reporting

#include "http_transport.moc"
