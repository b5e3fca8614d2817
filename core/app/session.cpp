#include "session.h"

#include <QtGlobal>

namespace orvelle {

namespace {

Session* running = nullptr;

}  // namespace

Session::Session() : Session(Options{}) {}

Session::Session(Options options) : options(std::move(options))
{
    if (running)
        qFatal("A session is running already");
    handOvers.startDelay = this->options.hostStartDelay;
    cloudDrives.paths = this->options.cloudDrivePaths;
    running = this;
}

Session::~Session()
{
    // The host's hand-overs and the system's links would otherwise still come to this session.
    QObject::disconnect(handOvers.following);
    QObject::disconnect(handOvers.linkSubscription);
    running = nullptr;
}

Session& Session::current()
{
    if (!running)
        qFatal("No session is running");
    return *running;
}

AppState& appState()
{
    return Session::current().state;
}

}  // namespace orvelle
