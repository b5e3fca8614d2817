#pragma once

#include "platform/single_window.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace orvelle::platform {

// What a run hands to the session's open window: its arguments, read there as a command line is;
// the payload of the notification click that started it, if one did; and the token with which the
// desktop lets the window come to the front (empty when the desktop gave none).
struct WindowRequest {
    QStringList arguments;
    std::optional<QString> notificationPayload;
    QString activationToken;

    bool operator==(const WindowRequest&) const = default;
};

// No request is larger: a run with more to say opens a window of its own.
inline constexpr qsizetype kMaxWindowRequestBytes = 256 * 1024;

// A request's fields (QDataStream); on the socket it follows its length.
QByteArray encodeWindowRequest(const WindowRequest& request);
// The request of a whole encoded body; none for anything else.
std::optional<WindowRequest> decodeWindowRequest(const QByteArray& body);

// On the socket a request travels as a frame: its body's length (4 bytes, big-endian), then the
// body.
QByteArray windowFrame(const QByteArray& body);

// What the bytes received on a connection so far make: not yet a whole frame, a frame that is no
// request (or announces more than a request may be), or a whole request, which took frameBytes.
// The answer for a whole frame does not change with what follows it.
struct WindowFrameRead {
    enum class Status { incomplete, malformed, complete };
    Status status = Status::incomplete;
    qsizetype frameBytes = 0;
    std::optional<WindowRequest> request;

    bool operator==(const WindowFrameRead&) const = default;
};
WindowFrameRead readWindowFrame(QByteArrayView received);

// Where the window of a session takes requests: a socket in the user's runtime folder, named for
// the session's display and bus. None without a display, or where the folder is not the user's
// alone (absolute, ours, closed to everybody else), or the path would not fit a socket address.
std::optional<QString> windowRendezvousPath(const QString& runtimeFolder, const QString& display,
                                            const QString& busAddress);

struct RendezvousOptions {
    // The lock file is beside it, with ".lock" appended.
    QString socketPath;
    WindowRequest request;
    // How long a run tries to reach the window of the process that holds the lock (it may be
    // starting, or closing), and how long it waits for its answer; then it shows its own.
    std::chrono::milliseconds reachBound{4000};
    std::chrono::milliseconds answerBound{3000};
    // How long the window waits for a connected run to send its whole request.
    std::chrono::milliseconds readBound{3000};
};

using WindowRequestHandler = std::function<void(const WindowRequest&)>;

// What offering a request to the session's open window came to: taken; answered otherwise, or not
// in time; or nobody listens (yet, or any more).
enum class WindowOffer { taken, notTaken, unreachable };

// The side of the meeting that speaks over the socket, which needs Qt's network module: offering
// a request to the open window, and taking later runs' requests once one of them calls. In a
// plug-in of its own (see SessionWindow).
class RendezvousPeer {
public:
    virtual ~RendezvousPeer() = default;
    // Offers a request's frame to the window that listens at the options' socket.
    virtual QCoro::Task<WindowOffer> offer(QByteArray frame) = 0;
    // Takes over the socket this process listens on, and every request that comes through it.
    virtual bool serve(int listeningSocket) = 0;
    // No request is taken from now on, unanswered ones are dropped, and the socket is closed.
    virtual void stopServing() = 0;
};

// What the rendezvous plug-in provides.
class RendezvousMaker {
public:
    virtual ~RendezvousMaker() = default;
    virtual std::unique_ptr<RendezvousPeer> makePeer(const RendezvousOptions& options,
                                                     WindowRequestHandler onRequest) = 0;
};

inline constexpr QLatin1String kWindowRendezvousPlugin("OrvelleWindowRendezvous");

// One window per session, through a socket and the lock file beside it. The run that holds the
// lock shows the window and listens; every other run that would show one connects and hands its
// request over. The lock makes runs that start together agree on one window; a lock left by a
// process that is gone is taken over, and so is its socket.
//
// Taking the lock and listening need only Qt's core. The socket's conversations need Qt's network
// module (and through it TLS and proxy libraries), which the run that shows the window should not
// load before its first frame: the plug-in with them is loaded when a run finds the lock held by
// another, or when the first later run calls.
class SessionWindow : public SingleWindow {
public:
    SessionWindow(RendezvousOptions options, WindowRequestHandler onRequest);
    ~SessionWindow() override;

    QCoro::Task<bool> handToOpenWindow() override;
    // Whether this process is the session's window and takes later runs' requests.
    bool isAccepting() const;
    // The window is closing: no request is taken from now on, unanswered ones are dropped (their
    // runs try again and find the next window, or become it), and the lock goes.
    void stopAccepting();

    // Whether the open window took this run's request.
    bool handedOver() const { return handedOver_; }

    // The options for this process's session (its runtime folder, display and bus); none where the
    // session offers no private place to meet.
    static std::optional<RendezvousOptions> forThisSession(WindowRequest request);

private:
    enum class Claim { ours, heldElsewhere, unusable };

    // Takes the lock and listens; unusable where neither can be done, and the run is on its own.
    Claim claimTheWindow();
    // The plug-in's side of the meeting, loaded the first time it is needed; null if it cannot be.
    RendezvousPeer* peer();
    // A later run calls: from now on the plug-in takes the requests.
    void serveCallers();

    RendezvousOptions options_;
    WindowRequestHandler onRequest_;
    // The lock file, held while this process is the window; -1 otherwise.
    int lock_ = -1;
    // Ours until the plug-in serves it.
    int listening_ = -1;
    std::unique_ptr<QSocketNotifier> firstCall_;
    std::unique_ptr<RendezvousPeer> peer_;
    bool serving_ = false;
    bool handedOver_ = false;
};

}  // namespace orvelle::platform

#define ORVELLE_RENDEZVOUS_MAKER_IID "app.orvelle.platform.RendezvousMaker/2"
Q_DECLARE_INTERFACE(orvelle::platform::RendezvousMaker, ORVELLE_RENDEZVOUS_MAKER_IID)
