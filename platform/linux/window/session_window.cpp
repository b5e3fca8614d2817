#include "session_window.h"

#include "platform/runtime/plugin_loader.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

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

std::unique_ptr<Rendezvous> loadRendezvous(const RendezvousOptions& options, WindowRequestHandler onRequest)
{
    RendezvousMaker* maker = loadPlugin<RendezvousMaker>(kWindowRendezvousPlugin);
    return maker ? maker->makeRendezvous(options, std::move(onRequest)) : nullptr;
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

SessionWindow::~SessionWindow() = default;

QCoro::Task<bool> SessionWindow::handToOpenWindow()
{
    if (!loaded_)
        loaded_ = loadRendezvous(options_, onRequest_);
    if (!loaded_)
        co_return false;
    handedOver_ = co_await loaded_->handToOpenWindow();
    co_return handedOver_;
}

bool SessionWindow::isAccepting() const
{
    return loaded_ && loaded_->isAccepting();
}

void SessionWindow::stopAccepting()
{
    if (loaded_)
        loaded_->stopAccepting();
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
