#include "window_rendezvous.h"

#include "keeper/keeper_protocol.h"
#include "platform/diagnostics.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <coroutine>
#include <utility>

namespace orvelle::platform {

namespace {

using namespace std::chrono_literals;

// The window's whole answer: the request is taken.
constexpr char kTaken = 'T';
// A frame's length field and the largest body it may announce.
constexpr qsizetype kLargestFrame = 4 + kMaxWindowRequestBytes;

// Wakes the coroutine that owns it once its socket changes or a bound is over. The coroutine goes
// on from the event loop, never inside the socket's own signal, and a wake that comes after the
// coroutine's frame (which holds the watch) is gone reaches nobody: QCoro's signal wait with a
// timeout resumed queued calls of a finished wait into freed memory.
class SocketWatch : public QObject {
public:
    explicit SocketWatch(QLocalSocket& socket)
    {
        connect(&socket, &QLocalSocket::stateChanged, this, &SocketWatch::wake);
        connect(&socket, &QLocalSocket::readyRead, this, &SocketWatch::wake);
        bound_.setSingleShot(true);
        connect(&bound_, &QTimer::timeout, this, &SocketWatch::wake);
    }

    // Awaited: completes at the socket's next change, or after `bound` without one.
    auto changeWithin(std::chrono::milliseconds bound)
    {
        struct Awaiter {
            SocketWatch* watch;
            std::chrono::milliseconds bound;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiting)
            {
                watch->waiting_ = waiting;
                watch->bound_.start(bound);
            }
            void await_resume() const noexcept {}
        };
        return Awaiter{this, bound};
    }

private:
    void wake()
    {
        if (!waiting_)
            return;
        bound_.stop();
        QMetaObject::invokeMethod(
            this, [waiting = std::exchange(waiting_, {})] { waiting.resume(); }, Qt::QueuedConnection);
    }

    QTimer bound_;
    std::coroutine_handle<> waiting_;
};

}  // namespace

WindowRendezvous::WindowRendezvous(RendezvousOptions options, WindowRequestHandler onRequest)
    : options_(std::move(options)), onRequest_(std::move(onRequest))
{
}

WindowRendezvous::~WindowRendezvous()
{
    stopServing();
}

bool WindowRendezvous::serve(int listeningSocket)
{
    auto* server = new QLocalServer(this);
    if (!server->listen(listeningSocket)) {
        diagnostics::warn(QStringLiteral("Cannot take requests of later runs at %1: %2")
                              .arg(options_.socketPath, server->errorString()));
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* connection = server->nextPendingConnection()) takeConnection(connection);
    });
    server_ = server;
    return true;
}

QCoro::Task<WindowOffer> WindowRendezvous::offer(QByteArray frame)
{
    QLocalSocket socket;
    SocketWatch watch(socket);
    socket.connectToServer(options_.socketPath);

    const auto left = [](const QDeadlineTimer& deadline) {
        return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
    };
    const QDeadlineTimer connecting(options_.answerBound);
    while (socket.state() == QLocalSocket::ConnectingState && !connecting.hasExpired())
        co_await watch.changeWithin(left(connecting));
    if (socket.state() != QLocalSocket::ConnectedState)
        co_return WindowOffer::unreachable;
    // Only a window of our own user gets the request.
    if (!peerIsOurUser(static_cast<int>(socket.socketDescriptor())))
        co_return WindowOffer::notTaken;

    socket.write(frame);
    const QDeadlineTimer answering(options_.answerBound);
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState && !answering.hasExpired())
        co_await watch.changeWithin(left(answering));
    char answer = 0;
    if (socket.getChar(&answer))
        co_return answer == kTaken ? WindowOffer::taken : WindowOffer::notTaken;
    // Dropped without an answer: the window is closing, and the next one may take it.
    if (socket.state() != QLocalSocket::ConnectedState)
        co_return WindowOffer::unreachable;
    co_return WindowOffer::notTaken;
}

void WindowRendezvous::takeConnection(QLocalSocket* connection)
{
    if (!peerIsOurUser(static_cast<int>(connection->socketDescriptor()))) {
        connection->abort();
        connection->deleteLater();
        return;
    }
    // A run that connects and says nothing does not hold a connection for long.
    QTimer::singleShot(options_.readBound, connection, [connection] {
        connection->abort();
        connection->deleteLater();
    });
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] { readFrom(connection); });
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    readFrom(connection);
}

void WindowRendezvous::readFrom(QLocalSocket* connection)
{
    if (connection->property("answered").toBool()) {
        connection->readAll();
        return;
    }
    const WindowFrameRead read =
        readWindowFrame(connection->peek(std::min(connection->bytesAvailable(), kLargestFrame)));
    if (read.status == WindowFrameRead::Status::incomplete)
        return;
    if (read.status == WindowFrameRead::Status::malformed) {
        diagnostics::warn(QStringLiteral("A malformed request for the window was dropped"));
        connection->abort();
        connection->deleteLater();
        return;
    }
    connection->skip(read.frameBytes);
    connection->setProperty("answered", true);
    connection->write(&kTaken, 1);
    connection->disconnectFromServer();
    if (onRequest_)
        onRequest_(*read.request);
}

void WindowRendezvous::stopServing()
{
    if (!server_)
        return;
    // The session's window removes the socket before its lock goes (see SessionWindow).
    server_->close();
    const QList<QLocalSocket*> open = server_->findChildren<QLocalSocket*>();
    for (QLocalSocket* connection : open) {
        if (!connection->property("answered").toBool())
            connection->abort();
    }
    server_->deleteLater();
    server_ = nullptr;
}

namespace {

class WindowRendezvousPlugin : public QObject, public RendezvousMaker {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORVELLE_RENDEZVOUS_MAKER_IID)
    Q_INTERFACES(orvelle::platform::RendezvousMaker)

public:
    std::unique_ptr<RendezvousPeer> makePeer(const RendezvousOptions& options, WindowRequestHandler onRequest) override
    {
        return std::make_unique<WindowRendezvous>(options, std::move(onRequest));
    }
};

}  // namespace

}  // namespace orvelle::platform

#include "window_rendezvous.moc"
