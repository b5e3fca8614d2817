#include "linux_notification_service.h"

#include "freedesktop_notifications.h"
#include "notification_keeper.h"

#include <QCoreApplication>
#include <QCoro/QCoroLocalSocket>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QWindow>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvelle::platform {
namespace {

// Starts the keeper outside this process's session, so that neither the end of this run nor a
// closed terminal takes it along, and returns this side of the socket that is the keeper's
// standard input and output. The keeper is a grandchild: no zombie is left behind here.
int spawnKeeper(const QString& program)
{
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        throw NotificationServiceUnavailable("cannot start the notification keeper: no socket");
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
    const std::string path = QFile::encodeName(program).toStdString();
    std::string argument = kNotificationKeeperArgument;
    char* argv[] = {const_cast<char*>(path.c_str()), argument.data(), nullptr};

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t keeper = ::fork();
        if (keeper != 0)
            ::_exit(keeper < 0 ? 1 : 0);
        ::dup2(channel[1], STDIN_FILENO);
        ::dup2(channel[1], STDOUT_FILENO);
        // A keeper that held on to our stderr would keep whoever reads it waiting for its end.
        if (devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(channel[1]);
    if (devNull >= 0)
        ::close(devNull);
    if (child < 0) {
        ::close(channel[0]);
        throw NotificationServiceUnavailable("cannot start the notification keeper: fork failed");
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return channel[0];
}

void sendRequest(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace

bool anyWindowVisible()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) { return window->isVisible(); });
}

LinuxNotificationService::Options LinuxNotificationService::defaultOptions()
{
    Options options;
    options.keeperProgram = QCoreApplication::applicationFilePath();
    options.launchProgram = options.keeperProgram;
    options.processStays = anyWindowVisible;
    return options;
}

LinuxNotificationService::LinuxNotificationService(Options options) : options_(std::move(options))
{
    if (!options_.processStays)
        options_.processStays = anyWindowVisible;
}

LinuxNotificationService::~LinuxNotificationService()
{
    if (preparedKeeper_ >= 0)
        ::close(preparedKeeper_);
}

void LinuxNotificationService::prepareForShortRun()
{
    if (preparedKeeper_ >= 0 || options_.processStays())
        return;
    try {
        preparedKeeper_ = spawnKeeper(options_.keeperProgram);
    } catch (const std::exception&) {
        // Started again, and its failure reported, when the notification is shown.
    }
}

FreedesktopNotifications& LinuxNotificationService::direct()
{
    if (!direct_) {
        direct_ = std::make_unique<FreedesktopNotifications>(options_.connection());
        QObject::connect(direct_.get(), &FreedesktopNotifications::actionInvoked, direct_.get(),
                         [this](uint id, const QString& action) {
                             if (action != QLatin1String(kDefaultAction) || !directPayloads_.contains(id))
                                 return;
                             if (onClick_)
                                 onClick_(directPayloads_.value(id));
                         });
        QObject::connect(direct_.get(), &FreedesktopNotifications::notificationClosed, direct_.get(),
                         [this](uint id, uint) { directPayloads_.remove(id); });
        QObject::connect(direct_.get(), &FreedesktopNotifications::serverGone, direct_.get(),
                         [this] { directPayloads_.clear(); });
    }
    return *direct_;
}

QCoro::Task<> LinuxNotificationService::initialize(ClickHandler onClick)
{
    // The freedesktop service asks no permission and has no foreground presentation to choose:
    // all there is to do is to listen for clicks. A missing server is not an error here; the
    // first notification finds out and reports it.
    onClick_ = std::move(onClick);
    direct();
    co_return;
}

QCoro::Task<NotificationLaunch> LinuxNotificationService::launchDetails()
{
    NotificationLaunch launch;
    launch.payload = notificationLaunchPayload();
    launch.launchedByClick = launch.payload.has_value();
    co_return launch;
}

QCoro::Task<> LinuxNotificationService::show(int, QString title, QString body, std::optional<QString> payload)
{
    // The server numbers the notifications itself; ours only matter where it does not.
    if (options_.processStays())
        co_await showDirectly(std::move(title), std::move(body), std::move(payload));
    else
        co_await showThroughKeeper(std::move(title), std::move(body), std::move(payload));
}

QCoro::Task<> LinuxNotificationService::showDirectly(QString title, QString body, std::optional<QString> payload)
{
    FreedesktopNotifications& client = direct();
    const uint serverId = co_await client.notify(std::move(title), std::move(body), payload);
    directPayloads_.insert(serverId, payload);
}

QCoro::Task<> LinuxNotificationService::showThroughKeeper(QString title, QString body, std::optional<QString> payload)
{
    KeeperRequest request;
    request.title = std::move(title);
    request.body = std::move(body);
    request.payload = std::move(payload);
    request.launchProgram = options_.launchProgram;
    request.lifetime = options_.keeperLifetime;

    const int fd = preparedKeeper_ >= 0 ? std::exchange(preparedKeeper_, -1) : spawnKeeper(options_.keeperProgram);
    sendRequest(fd, request.encode());
    QLocalSocket socket;
    if (!socket.setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadOnly)) {
        ::close(fd);
        throw NotificationServiceUnavailable("cannot talk to the notification keeper");
    }
    const QDeadlineTimer deadline(options_.keeperAnswerTimeout);
    while (!socket.canReadLine() && !deadline.hasExpired()) {
        if (!co_await qCoro(socket).waitForReadyRead(std::chrono::milliseconds(deadline.remainingTime())))
            break;
    }
    const QByteArray answer = socket.canReadLine() ? socket.readLine().trimmed() : socket.readAll().trimmed();
    socket.abort();

    const qsizetype space = answer.indexOf(' ');
    const QByteArray kind = space < 0 ? answer : answer.left(space);
    const std::string detail = space < 0 ? std::string() : answer.mid(space + 1).toStdString();
    if (kind == kKeeperPosted)
        co_return;
    if (kind == kKeeperFailed)
        throw std::runtime_error(detail);
    if (kind == kKeeperUnavailable)
        throw NotificationServiceUnavailable(detail);
    throw NotificationServiceUnavailable("the notification keeper did not answer");
}

}  // namespace orvelle::platform
