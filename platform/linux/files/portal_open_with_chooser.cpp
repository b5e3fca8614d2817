#include "portal_open_with_chooser.h"

#include "platform/linux/dbus/portal_request.h"

#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QVariantMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelle::platform {

using namespace std::chrono_literals;

namespace {

const QString kOpenUriInterface = QStringLiteral("org.freedesktop.portal.OpenURI");

}  // namespace

PortalOpenWithChooser::PortalOpenWithChooser()
    : bus_([] { return QDBusConnection::sessionBus(); }), callTimeout_(10s), choiceTimeout_(10min)
{
}

PortalOpenWithChooser::PortalOpenWithChooser(QDBusConnection bus, std::chrono::milliseconds callTimeout,
                                             std::chrono::milliseconds choiceTimeout)
    : bus_([bus] { return bus; }), callTimeout_(callTimeout), choiceTimeout_(choiceTimeout)
{
}

QCoro::Task<OpenWithChooser::Outcome> PortalOpenWithChooser::openFile(QString path)
{
    QDBusConnection bus = bus_();
    if (!bus.isConnected())
        co_return Outcome::unavailable;

    // The portal takes the file as an open descriptor, so a sandboxed or remote chooser gets
    // exactly the file we name and no path is parsed on the other side. Only a regular file is
    // handed over: opening a FIFO waits for a writer, and a device is nothing to choose an
    // application for. Not blocking, so a file swapped for a FIFO meanwhile cannot hold us up.
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        co_return Outcome::failed;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        co_return Outcome::failed;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        co_return Outcome::failed;
    }
    QDBusUnixFileDescriptor descriptor(fd);  // takes a copy
    ::close(fd);

    auto asking = portal::request(bus, kOpenUriInterface, QStringLiteral("OpenFile"),
                                  {QString(), QVariant::fromValue(descriptor)}, {{QStringLiteral("ask"), true}},
                                  callTimeout_, choiceTimeout_);
    const portal::RequestAnswer answer = co_await asking;
    switch (answer.kind) {
        case portal::RequestAnswer::Kind::NoPortal:
            co_return Outcome::unavailable;
        case portal::RequestAnswer::Kind::CallFailed:
        case portal::RequestAnswer::Kind::TimedOut:
            co_return Outcome::failed;
        case portal::RequestAnswer::Kind::Responded:
            break;
    }
    switch (answer.response) {
        case 0:
            co_return Outcome::opened;
        case 1:
            co_return Outcome::cancelled;
        default:
            co_return Outcome::failed;
    }
}

}  // namespace orvelle::platform
