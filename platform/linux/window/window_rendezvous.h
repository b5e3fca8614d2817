#pragma once

#include "session_window.h"

#include <QObject>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace orvelle::platform {

// One window per session through a socket and the lock file beside it. The run that holds the
// lock shows the window and listens; every other run that would show one connects and hands its
// request over. The lock makes runs that start together agree on one window; a lock left by a
// process that is gone is taken over, and so is its socket.
class WindowRendezvous : public QObject, public Rendezvous {
    Q_OBJECT

public:
    WindowRendezvous(RendezvousOptions options, WindowRequestHandler onRequest);
    ~WindowRendezvous() override;

    QCoro::Task<bool> handToOpenWindow() override;
    bool isAccepting() const override;
    void stopAccepting() override;

private:
    // taken: the window has the request; notTaken: a window answered otherwise, or not in time;
    // unreachable: no window listens (yet, or any more).
    enum class Offer { taken, notTaken, unreachable };
    enum class Claim { ours, heldElsewhere, unusable };

    QCoro::Task<Offer> offer(QByteArray frame);
    // Takes the lock and listens; unusable where neither can be done, and the run is on its own.
    Claim claimTheWindow();
    void takeConnection(QLocalSocket* connection);
    void readFrom(QLocalSocket* connection);

    RendezvousOptions options_;
    WindowRequestHandler onRequest_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace orvelle::platform
