#include "notification_keeper.h"

#include "freedesktop_notifications.h"
#include "platform/notification_service.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

namespace orvelle::platform {
namespace {

constexpr quint32 kRequestMagic = 0x4f524e4b;  // "ORNK"
constexpr qint64 kMaxRequestBytes = 256 * 1024;
// Past the lifetime, the keeper takes its notification down; this much more and it is ended
// by the kernel, whatever state its event loop is in.
constexpr unsigned kHardStopGraceSeconds = 15;

std::optional<QString> launchPayload;

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

QByteArray readStandardInput()
{
    QByteArray bytes;
    char buffer[4096];
    while (bytes.size() <= kMaxRequestBytes) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

// The parent reads one line, then may end; from here on the keeper talks to nobody but the server.
void answerParent(const QByteArray& line)
{
    writeAll(STDOUT_FILENO, line + '\n');
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::close(devNull);
    }
}

void armHardStop(std::chrono::milliseconds lifetime)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(lifetime).count();
    ::alarm(static_cast<unsigned>(seconds) + kHardStopGraceSeconds);
}

void launchOrvelle(const KeeperRequest& request, const QString& activationToken)
{
    QProcess process;
    process.setProgram(request.launchProgram);
    process.setArguments({QString::fromLatin1(kNotificationPayloadArgumentPrefix) + *request.payload});
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!activationToken.isEmpty()) {
        // Lets the compositor raise the window that the click asked for.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), activationToken);
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), activationToken);
        process.setProcessEnvironment(environment);
    }
    process.startDetached();
}

QCoro::Task<> closeAndLeave(FreedesktopNotifications* client, uint id)
{
    // A notification left up after its keeper is gone could only be clicked in vain.
    co_await client->close(id);
    QCoreApplication::exit(0);
}

QCoro::Task<> keep(KeeperRequest request, FreedesktopNotifications* client)
{
    uint id = 0;
    QByteArray failure;
    try {
        id = co_await client->notify(request.title, request.body, request.payload);
    } catch (const NotificationServiceUnavailable& error) {
        failure = QByteArray(kKeeperUnavailable) + ' ' + error.what();
    } catch (const std::exception& error) {
        failure = QByteArray(kKeeperFailed) + ' ' + error.what();
    }
    if (!failure.isEmpty()) {
        answerParent(failure.replace('\n', ' '));
        QCoreApplication::exit(0);
        co_return;
    }
    answerParent(kKeeperPosted);

    auto token = std::make_shared<QString>();
    QObject::connect(client, &FreedesktopNotifications::activationToken, qApp,
                     [id, token](uint clickedId, const QString& value) {
                         if (clickedId == id)
                             *token = value;
                     });
    QObject::connect(client, &FreedesktopNotifications::actionInvoked, qApp,
                     [id, token, request](uint clickedId, const QString& action) {
                         if (clickedId != id || action != QLatin1String(kDefaultAction))
                             return;
                         if (request.payload)
                             launchOrvelle(request, *token);
                         QCoreApplication::exit(0);
                     });
    QObject::connect(client, &FreedesktopNotifications::notificationClosed, qApp, [id](uint closedId, uint) {
        if (closedId == id)
            QCoreApplication::exit(0);
    });
    QObject::connect(client, &FreedesktopNotifications::serverGone, qApp, [] { QCoreApplication::exit(0); });
    QTimer::singleShot(request.lifetime, qApp, [client, id] { closeAndLeave(client, id); });
}

}  // namespace

QByteArray KeeperRequest::encode() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << kRequestMagic << title << body << payload.has_value() << payload.value_or(QString()) << launchProgram
           << static_cast<qint64>(lifetime.count());
    return bytes;
}

std::optional<KeeperRequest> KeeperRequest::decode(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    KeeperRequest request;
    bool hasPayload = false;
    QString payload;
    qint64 lifetime = 0;
    stream >> magic >> request.title >> request.body >> hasPayload >> payload >> request.launchProgram >> lifetime;
    if (stream.status() != QDataStream::Ok || magic != kRequestMagic || lifetime <= 0)
        return std::nullopt;
    if (hasPayload)
        request.payload = payload;
    request.lifetime = std::min(std::chrono::milliseconds(lifetime), kMaxKeeperLifetime);
    return request;
}

bool isNotificationKeeperInvocation(int argc, char** argv)
{
    return argc >= 2 && std::strcmp(argv[1], kNotificationKeeperArgument) == 0;
}

int runNotificationKeeper(int argc, char** argv)
{
    // The run that started us may be gone by the time we answer it.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    armHardStop(kMaxKeeperLifetime);
    QCoreApplication application(argc, argv);
    // Connected and listening while the run still works: once its request comes, posting it is
    // a single call.
    auto* client = new FreedesktopNotifications(QDBusConnection::sessionBus(), &application);
    const std::optional<KeeperRequest> request = KeeperRequest::decode(readStandardInput());
    if (!request) {
        answerParent(QByteArray(kKeeperFailed) + " unreadable request");
        return 1;
    }
    armHardStop(request->lifetime);
    QTimer::singleShot(0, &application, [&request, client] { keep(*request, client); });
    return QCoreApplication::exec();
}

QStringList takeNotificationLaunchArgument(QStringList arguments)
{
    // Only where the keeper puts it: right after the program name.
    const QString prefix = QString::fromLatin1(kNotificationPayloadArgumentPrefix);
    if (arguments.size() >= 2 && arguments.at(1).startsWith(prefix)) {
        launchPayload = arguments.at(1).mid(prefix.size());
        arguments.removeAt(1);
    }
    return arguments;
}

std::optional<QString> notificationLaunchPayload()
{
    return launchPayload;
}

void setNotificationLaunchPayloadForTests(std::optional<QString> payload)
{
    launchPayload = std::move(payload);
}

}  // namespace orvelle::platform
