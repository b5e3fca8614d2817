#include "dbus_file_manager.h"
#include "platform/linux/dbus/portal.h"

#include "platform/linux/dbus/dbus_answer.h"

#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QUrl>
#include <QVariantMap>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelle::platform {

using namespace std::chrono_literals;

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kOpenUriInterface = QStringLiteral("org.freedesktop.portal.OpenURI");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

int toDBusTimeout(std::chrono::milliseconds timeout)
{
    return static_cast<int>(timeout.count());
}

// An error from the bus itself rather than from a service that answered: nobody is there.
bool isNoAnswer(const QDBusMessage& reply)
{
    return reply.errorName().startsWith(QLatin1String("org.freedesktop.DBus.Error."));
}

}  // namespace

// Receives the Request.Response signal of one portal call. The portal may answer before the
// method call's own reply is in, so the answer is kept until it is asked for.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    std::optional<uint> response;

public Q_SLOTS:
    void onResponse(uint code, const QVariantMap&)
    {
        if (response)
            return;
        response = code;
        Q_EMIT answered(code);
    }

Q_SIGNALS:
    void answered(uint code);
};

DBusFileManager::DBusFileManager() : bus_([] { return QDBusConnection::sessionBus(); }), timeout_(10s) {}

DBusFileManager::DBusFileManager(QDBusConnection bus, std::chrono::milliseconds timeout)
    : bus_([bus] { return bus; }), timeout_(timeout)
{
}

QCoro::Task<bool> DBusFileManager::showItems(QStringList paths)
{
    auto request = call(QStringLiteral("ShowItems"), std::move(paths));
    co_return co_await request;
}

QCoro::Task<bool> DBusFileManager::showFolders(QStringList paths)
{
    auto request = call(QStringLiteral("ShowFolders"), std::move(paths));
    co_return co_await request;
}

void DBusFileManager::prepare()
{
    QThreadPool::globalInstance()->start([bus = bus_] { bus(); });
}

QCoro::Task<bool> DBusFileManager::call(QString method, QStringList paths)
{
    QDBusConnection bus = bus_();
    if (!bus.isConnected())
        co_return false;
    QStringList uris;
    for (const QString& path : paths) uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage message =
        QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath, kFileManagerService, method);
    message << uris << QString();
    auto answer = answerOf(bus.asyncCall(message, toDBusTimeout(timeout_)));
    const QDBusMessage reply = co_await answer;
    co_return reply.type() != QDBusMessage::ErrorMessage;
}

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

    const QString token = QStringLiteral("orvelle%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    QString requestPath = portal::kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;

    PortalResponse response;
    // Subscribed before the call, as the portal may answer before its reply arrives.
    bus.connect(portal::kService, requestPath, kRequestInterface, QStringLiteral("Response"), &response,
                SLOT(onResponse(uint, QVariantMap)));

    QDBusMessage message =
        QDBusMessage::createMethodCall(portal::kService, portal::kPath, kOpenUriInterface, QStringLiteral("OpenFile"));
    QVariantMap options{{QStringLiteral("ask"), true}, {QStringLiteral("handle_token"), token}};
    message << QString() << QVariant::fromValue(descriptor) << options;
    auto answer = answerOf(bus.asyncCall(message, toDBusTimeout(callTimeout_)));
    const QDBusMessage reply = co_await answer;

    auto disconnect = [&](const QString& objectPath) {
        bus.disconnect(portal::kService, objectPath, kRequestInterface, QStringLiteral("Response"), &response,
                       SLOT(onResponse(uint, QVariantMap)));
    };

    if (reply.type() == QDBusMessage::ErrorMessage) {
        disconnect(requestPath);
        co_return isNoAnswer(reply) ? Outcome::unavailable : Outcome::failed;
    }

    // Portals older than handle_token choose the request path themselves.
    if (!reply.arguments().isEmpty()) {
        const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
        if (!handle.isEmpty() && handle != requestPath && !response.response) {
            disconnect(requestPath);
            requestPath = handle;
            bus.connect(portal::kService, requestPath, kRequestInterface, QStringLiteral("Response"), &response,
                        SLOT(onResponse(uint, QVariantMap)));
        }
    }

    if (!response.response) {
        auto answered = qCoro(&response, &PortalResponse::answered, choiceTimeout_);
        co_await answered;
    }
    disconnect(requestPath);

    if (!response.response)
        co_return Outcome::failed;
    switch (*response.response) {
        case 0:
            co_return Outcome::opened;
        case 1:
            co_return Outcome::cancelled;
        default:
            co_return Outcome::failed;
    }
}

}  // namespace orvelle::platform

#include "dbus_file_manager.moc"
