#pragma once

#include "session_window.h"

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace orvelle::platform {

// The socket's side of one window per session (see SessionWindow): a run whose lock is held by
// another offers its request to the window that listens; the window's run takes the requests of
// later runs on the socket it listens on.
class WindowRendezvous : public QObject, public RendezvousPeer {
    Q_OBJECT

public:
    WindowRendezvous(RendezvousOptions options, WindowRequestHandler onRequest);
    ~WindowRendezvous() override;

    QCoro::Task<WindowOffer> offer(QByteArray frame) override;
    bool serve(int listeningSocket) override;
    void stopServing() override;

private:
    void takeConnection(QLocalSocket* connection);
    void readFrom(QLocalSocket* connection);

    RendezvousOptions options_;
    WindowRequestHandler onRequest_;
    QLocalServer* server_ = nullptr;
};

}  // namespace orvelle::platform
