#pragma once

// A tiny HTTP endpoint on 127.0.0.1 that records what error reporting sends to it and answers
// as each test tells it to. Reports never leave the machine during tests.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

namespace orvelle::testing {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;                       // with the query
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct Reply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// One item of an envelope: its header and its payload.
struct EnvelopeItem {
    QJsonObject header;
    QByteArray payload;
    QJsonObject json() const { return QJsonDocument::fromJson(payload).object(); }
};

struct ParsedEnvelope {
    QJsonObject header;
    QList<EnvelopeItem> items;

    const EnvelopeItem* item(const QString& type) const
    {
        for (const EnvelopeItem& item : items)
            if (item.header.value(QStringLiteral("type")).toString() == type)
                return &item;
        return nullptr;
    }
    QJsonObject event() const
    {
        return item(QStringLiteral("event")) ? item(QStringLiteral("event"))->json() : QJsonObject();
    }
};

// Reads an envelope the way the endpoint does: a header line, then items whose length is
// given in their header. A malformed envelope comes back with no items.
inline ParsedEnvelope parseEnvelope(const QByteArray& bytes)
{
    ParsedEnvelope envelope;
    qsizetype at = bytes.indexOf('\n');
    if (at < 0)
        return envelope;
    envelope.header = QJsonDocument::fromJson(bytes.left(at)).object();
    ++at;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            break;
        EnvelopeItem item;
        item.header = QJsonDocument::fromJson(bytes.mid(at, end - at)).object();
        const qsizetype length = item.header.value(QStringLiteral("length")).toInteger(-1);
        if (length < 0 || end + 1 + length > bytes.size())
            return {};
        item.payload = bytes.mid(end + 1, length);
        envelope.items.append(item);
        at = end + 1 + length + 1;
    }
    return envelope;
}

class LoopbackReceiver : public QObject {
public:
    // Answers 200 unless the test says otherwise.
    std::function<Reply(const ReceivedRequest&)> answer = [](const ReceivedRequest&) { return Reply{}; };
    // A receiver that reads requests but never answers: a stalled endpoint.
    bool silent = false;

    LoopbackReceiver()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
    }

    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }

    QString dsn(const QString& key = QStringLiteral("publickey0123"),
                const QString& project = QStringLiteral("42")) const
    {
        return QStringLiteral("http://%1@127.0.0.1:%2/%3").arg(key).arg(port()).arg(project);
    }

    const QList<ReceivedRequest>& requests() const { return requests_; }
    QList<ParsedEnvelope> envelopes() const
    {
        QList<ParsedEnvelope> list;
        for (const ReceivedRequest& request : requests_) list.append(parseEnvelope(request.body));
        return list;
    }

    // Bounded wait for the n-th request.
    bool waitForRequests(int count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return requests_.size() >= count; }, timeoutMs);
    }

private:
    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            ReceivedRequest request;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.path = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer.size() < headerEnd + 4 + length)
                return;
            request.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            requests_.append(request);
            if (silent)
                continue;
            const Reply reply = answer(request);
            QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
            for (const auto& [name, value] : reply.headers) response += name + ": " + value + "\r\n";
            response += "Content-Length: 2\r\nContent-Type: application/json\r\n\r\n{}";
            socket->write(response);
        }
    }

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    QList<ReceivedRequest> requests_;
};

}  // namespace orvelle::testing
