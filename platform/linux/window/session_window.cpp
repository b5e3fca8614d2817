#include "session_window.h"

#include "platform/diagnostics.h"
#include "platform/runtime/plugin_loader.h"
#include "platform/runtime/sleep.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvelle::platform {

namespace {

constexpr quint32 kMagic = 0x4f52574e;
constexpr quint8 kVersion = 1;
constexpr quint32 kMaxArguments = 4096;
constexpr qsizetype kFrameLengthBytes = 4;

void writeText(QDataStream& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    out << static_cast<quint32>(bytes.size());
    out.writeRawData(bytes.constData(), static_cast<int>(bytes.size()));
}

// The declared size is checked against what is there before anything is allocated for it.
std::optional<QString> readText(QDataStream& in, qsizetype total)
{
    quint32 size = 0;
    in >> size;
    if (in.status() != QDataStream::Ok || size > static_cast<quint64>(total - in.device()->pos()))
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (in.readRawData(bytes.data(), static_cast<int>(size)) != static_cast<int>(size))
        return std::nullopt;
    QString text = QString::fromUtf8(bytes);
    // Nothing a command line can carry holds a zero.
    if (text.contains(QChar(u'\0')))
        return std::nullopt;
    return text;
}

bool isPrivateFolder(const QString& folder)
{
    struct stat info {};
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

using namespace std::chrono_literals;

// Between two tries to reach a window that is starting or closing.
constexpr auto kRetryPause = 30ms;
// As many calls as Qt's own local server lets wait.
constexpr int kWaitingCalls = 50;

struct Lock {
    int file = -1;
    bool heldElsewhere = false;
};

// The lock is the kernel's, on the lock file: held while the file is open, let go with the process
// however it ends, so a lock left by a process that is gone is never in the way. Nothing in the
// file needs to last, so nothing is synced to the disk on the way to the window (a lock file as Qt
// keeps it is, which on a runtime folder on disk delays the window). A window of an earlier
// version holds Qt's lock file, whose lock this one is as well.
Lock takeLock(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // The holder removes the file when it lets go: a file taken from under a run that had it open
    // is not the lock any more, and the run tries again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int file = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file < 0)
            return {};
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(file);
            return {-1, held};
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(file, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            // Who holds it, for a person looking.
            const QByteArray holder = QByteArray::number(::getpid()) + '\n';
            if (::ftruncate(file, 0) != 0 || ::write(file, holder.constData(), static_cast<size_t>(holder.size())) < 0)
                diagnostics::warn(QStringLiteral("Cannot note the window's process in %1").arg(path));
            return {file, false};
        }
        ::close(file);
    }
    return {};
}

struct Listening {
    int socket = -1;
    QString error;
};

// Listens at `path`, reachable by this user alone from the moment it is there: bound in a private
// folder of its own beside it, then moved into place (as Qt's local server does it).
Listening listenAt(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.orvelle-XXXXXX"));
    if (!::mkdtemp(folder.data()))
        return {-1, QString::fromLocal8Bit(std::strerror(errno))};
    const QByteArray bound = folder + "/s";
    Listening result;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0 || bound.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        result.error = QStringLiteral("no socket");
    } else {
        std::memcpy(address.sun_path, bound.constData(), static_cast<size_t>(bound.size()) + 1);
        if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket, kWaitingCalls) != 0 || ::chmod(bound.constData(), S_IRWXU) != 0 ||
            ::rename(bound.constData(), target.constData()) != 0)
            result.error = QString::fromLocal8Bit(std::strerror(errno));
        else
            result.socket = socket;
    }
    if (result.socket < 0 && socket >= 0)
        ::close(socket);
    ::unlink(bound.constData());
    ::rmdir(folder.constData());
    return result;
}

}  // namespace

QByteArray encodeWindowRequest(const WindowRequest& request)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << static_cast<quint32>(request.arguments.size());
    for (const QString& argument : request.arguments) writeText(out, argument);
    out << static_cast<quint8>(request.notificationPayload ? 1 : 0);
    if (request.notificationPayload)
        writeText(out, *request.notificationPayload);
    writeText(out, request.activationToken);
    return body;
}

std::optional<WindowRequest> decodeWindowRequest(const QByteArray& body)
{
    if (body.size() > kMaxWindowRequestBytes)
        return std::nullopt;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint8 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || count > kMaxArguments)
        return std::nullopt;
    WindowRequest request;
    for (quint32 i = 0; i < count; ++i) {
        std::optional<QString> argument = readText(in, body.size());
        if (!argument)
            return std::nullopt;
        request.arguments.append(*argument);
    }
    quint8 hasPayload = 0;
    in >> hasPayload;
    if (in.status() != QDataStream::Ok || hasPayload > 1)
        return std::nullopt;
    if (hasPayload) {
        request.notificationPayload = readText(in, body.size());
        if (!request.notificationPayload)
            return std::nullopt;
    }
    std::optional<QString> token = readText(in, body.size());
    if (!token || !in.atEnd())
        return std::nullopt;
    request.activationToken = *token;
    return request;
}

QByteArray windowFrame(const QByteArray& body)
{
    QByteArray frame(kFrameLengthBytes, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(body.size()), frame.data());
    return frame + body;
}

WindowFrameRead readWindowFrame(QByteArrayView received)
{
    WindowFrameRead read;
    if (received.size() < kFrameLengthBytes)
        return read;
    const quint32 size = qFromBigEndian<quint32>(received.data());
    // Refused before it has all come: a run does not get to make the window wait for, or hold,
    // more than a request may be.
    if (size > kMaxWindowRequestBytes) {
        read.status = WindowFrameRead::Status::malformed;
        return read;
    }
    const qsizetype frameBytes = kFrameLengthBytes + static_cast<qsizetype>(size);
    if (received.size() < frameBytes)
        return read;
    read.request = decodeWindowRequest(received.sliced(kFrameLengthBytes, size).toByteArray());
    read.status = read.request ? WindowFrameRead::Status::complete : WindowFrameRead::Status::malformed;
    read.frameBytes = read.request ? frameBytes : 0;
    return read;
}

std::optional<QString> windowRendezvousPath(const QString& runtimeFolder, const QString& display,
                                            const QString& busAddress)
{
    if (!runtimeFolder.startsWith(QLatin1Char('/')) || display.isEmpty() || !isPrivateFolder(runtimeFolder))
        return std::nullopt;
    // A name for the pair, not a secret: the folder is the user's alone.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(display.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(busAddress.toUtf8());
    const QString path = runtimeFolder + QStringLiteral("/orvelle-window-") +
                         QString::fromLatin1(hash.result().left(8).toHex()) + QStringLiteral(".socket");
    if (QFile::encodeName(path).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
        return std::nullopt;
    return path;
}

SessionWindow::SessionWindow(RendezvousOptions options, WindowRequestHandler onRequest)
    : options_(std::move(options)), onRequest_(std::move(onRequest))
{
}

SessionWindow::~SessionWindow()
{
    stopAccepting();
}

SessionWindow::Claim SessionWindow::claimTheWindow()
{
    const QString lockPath = options_.socketPath + QStringLiteral(".lock");
    const Lock lock = takeLock(lockPath);
    if (lock.file < 0)
        return lock.heldElsewhere ? Claim::heldElsewhere : Claim::unusable;
    // Whatever socket is there was left by a window process that is gone: the lock was its.
    QFile::remove(options_.socketPath);
    const Listening listening = listenAt(options_.socketPath);
    if (listening.socket < 0) {
        diagnostics::warn(
            QStringLiteral("Cannot take requests of later runs at %1: %2").arg(options_.socketPath, listening.error));
        QFile::remove(lockPath);
        ::close(lock.file);
        return Claim::unusable;
    }
    listening_ = listening.socket;
    lock_ = lock.file;
    firstCall_ = std::make_unique<QSocketNotifier>(listening_, QSocketNotifier::Read);
    QObject::connect(firstCall_.get(), &QSocketNotifier::activated, firstCall_.get(), [this] { serveCallers(); });
    return Claim::ours;
}

RendezvousPeer* SessionWindow::peer()
{
    if (!peer_) {
        if (RendezvousMaker* maker = loadPlugin<RendezvousMaker>(kWindowRendezvousPlugin))
            peer_ = maker->makePeer(options_, onRequest_);
    }
    return peer_.get();
}

void SessionWindow::serveCallers()
{
    // Called from the notifier's own signal: it goes once control is back in the event loop.
    firstCall_->setEnabled(false);
    firstCall_.release()->deleteLater();
    RendezvousPeer* serving = peer();
    if (serving && serving->serve(listening_)) {
        listening_ = -1;
        serving_ = true;
        return;
    }
    // Nobody here could answer: later runs had better find no window and show their own.
    diagnostics::warn(QStringLiteral("Cannot take requests of later runs at %1").arg(options_.socketPath));
    stopAccepting();
}

QCoro::Task<bool> SessionWindow::handToOpenWindow()
{
    if (isAccepting())
        co_return false;
    const QByteArray body = encodeWindowRequest(options_.request);
    const QByteArray frame = windowFrame(body);
    const QDeadlineTimer reach(options_.reachBound);
    for (;;) {
        switch (claimTheWindow()) {
            case Claim::ours:
            case Claim::unusable:
                co_return false;
            case Claim::heldElsewhere:
                break;
        }
        if (body.size() > kMaxWindowRequestBytes) {
            diagnostics::warn(QStringLiteral("The request is too large to hand to the open window"));
            co_return false;
        }
        RendezvousPeer* offering = peer();
        if (!offering)
            co_return false;
        const WindowOffer offered = co_await offering->offer(frame);
        if (offered == WindowOffer::notTaken)
            co_return false;
        if (offered == WindowOffer::taken) {
            handedOver_ = true;
            co_return true;
        }
        if (reach.hasExpired()) {
            diagnostics::warn(QStringLiteral("The open window of this session cannot be reached"));
            co_return false;
        }
        co_await sleepFor(kRetryPause);
    }
}

bool SessionWindow::isAccepting() const
{
    return lock_ >= 0;
}

void SessionWindow::stopAccepting()
{
    if (lock_ < 0)
        return;
    firstCall_.reset();
    if (serving_)
        peer_->stopServing();
    else if (listening_ >= 0)
        ::close(listening_);
    listening_ = -1;
    serving_ = false;
    // The socket goes before the lock, so that the next window never finds ours.
    QFile::remove(options_.socketPath);
    QFile::remove(options_.socketPath + QStringLiteral(".lock"));
    ::close(std::exchange(lock_, -1));
}

std::optional<RendezvousOptions> SessionWindow::forThisSession(WindowRequest request)
{
    // The display this process's windows go to names the session; the bus tells apart sessions
    // that share a display number, such as nested or private ones.
    QString display;
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        display = QStringLiteral("wayland:") + socket;
    } else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        display = QStringLiteral("x11:") + qEnvironmentVariable("DISPLAY");
    }
    const std::optional<QString> path = windowRendezvousPath(
        qEnvironmentVariable("XDG_RUNTIME_DIR"), display, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    if (!path)
        return std::nullopt;
    RendezvousOptions options;
    options.socketPath = *path;
    options.request = std::move(request);
    return options;
}

}  // namespace orvelle::platform
