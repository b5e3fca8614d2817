#include "keeper_notification_service.h"

#include "platform/runtime/display_choice.h"
#include "platform/runtime/next_emission.h"

#include "notification_keeper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace orvelle::platform {

// Tells when our end of a keeper's channel has something to read, or the keeper has gone.
// QSocketNotifier's own signal is private and does not suit awaiting; this relays it.
class KeeperChannelWatcher : public QObject {
    Q_OBJECT
public:
    explicit KeeperChannelWatcher(int fd) : notifier_(fd, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, &KeeperChannelWatcher::readable);
    }

Q_SIGNALS:
    void readable();

private:
    QSocketNotifier notifier_;
};

namespace {

// What a keeper, and the run a click on its notification starts, inherit of this process's
// environment.
std::vector<std::string> programEnvironment()
{
    std::vector<std::string> variables = processEnvironment();
    std::erase_if(variables, [](const std::string& variable) { return isOwnVariable(variable); });
    return variables;
}

// Starts the keeper in a session of its own, so that neither the end of this run nor a closed
// terminal takes it along, with `end` as its standard input and output. posix_spawn does not
// copy this process's memory on the way, which a fork of a loaded application would; a keeper
// still running when we end is adopted by init. Returns 0 or the error.
int launchKeeper(const QByteArray& program, int end, std::vector<std::string> environment, pid_t* keeper)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_adddup2(&actions, end, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, end, STDOUT_FILENO);
    // A keeper that held on to our stderr would keep whoever reads it waiting for its end.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string argument = kNotificationKeeperArgument;
    QByteArray path = program;
    char* argv[] = {path.data(), argument.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const int failed = ::posix_spawn(keeper, path.constData(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed;
}

// Returns this side of the keeper's channel at once. Starting a process waits until it has been
// loaded, so a thread of its own does that while the run goes on; the request waits in the
// channel meanwhile. A keeper that cannot be started answers through the channel as one that
// cannot reach the notification server does.
Keeper spawnKeeper(const QByteArray& program)
{
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        throw NotificationServiceUnavailable("cannot start the notification keeper: no socket");
    // Read here, not on the thread: the process's environment may change meanwhile.
    std::vector<std::string> environment = programEnvironment();
    std::promise<pid_t> started;
    Keeper keeper{channel[0], started.get_future().share()};
    try {
        std::thread([program, end = channel[1], environment = std::move(environment),
                     started = std::move(started)]() mutable {
            pid_t pid = 0;
            const int failed = launchKeeper(program, end, std::move(environment), &pid);
            if (failed != 0) {
                const std::string answer = std::string(kKeeperUnavailable) + " cannot start the notification keeper: " +
                                           std::generic_category().message(failed) + '\n';
                ::send(end, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            ::close(end);
            started.set_value(failed == 0 ? pid : 0);
        }).detach();
    } catch (const std::system_error& error) {
        ::close(channel[0]);
        ::close(channel[1]);
        throw NotificationServiceUnavailable(std::string("cannot start the notification keeper: ") + error.what());
    }
    return keeper;
}

// Where a keeper started by an earlier run of this session takes later runs' notifications.
std::optional<std::string> rendezvousOf(const QString& keeperProgram)
{
    return keeperRendezvousPath(std::getenv("XDG_RUNTIME_DIR"), std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                QFile::encodeName(keeperProgram).toStdString());
}

// Whether a keeper listens there: it holds the lock beside the socket while it does.
bool someKeeperListens(const std::string& rendezvous)
{
    const int lock = ::open(keeperRendezvousLock(rendezvous).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0)
        return false;
    const bool held = ::flock(lock, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(lock);
    return held;
}

// A channel to the keeper listening there, or -1. Only a keeper of our own user is talked to.
int joinKeeper(const std::string& rendezvous)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_un address = keeperRendezvousAddress(rendezvous);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !peerIsOurUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closing the channel before a request ends the keeper; it is reaped off the event loop.
void letGo(Keeper& keeper)
{
    if (keeper.channel < 0)
        return;
    ::close(std::exchange(keeper.channel, -1));
    std::thread([pid = std::move(keeper.pid)] {
        if (const pid_t started = pid.valid() ? pid.get() : 0; started > 0)
            ::waitpid(started, nullptr, 0);
    }).detach();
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

// The keeper's one-line answer, or what came before it gave up; closes the channel. The event
// loop wakes us when the keeper has written or gone.
QCoro::Task<QByteArray> readAnswer(int fd, std::chrono::milliseconds timeout)
{
    QByteArray answer;
    const QDeadlineTimer deadline(timeout);
    {
        KeeperChannelWatcher watcher(fd);
        while (!answer.contains('\n')) {
            char buffer[512];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                answer.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || deadline.hasExpired())
                break;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
            auto readable = nextEmission(&watcher, &KeeperChannelWatcher::readable, left);
            co_await readable;
        }
    }
    ::close(fd);
    const qsizetype end = answer.indexOf('\n');
    co_return (end < 0 ? answer : answer.left(end)).trimmed();
}

// The keeper beside this executable (a build tree), or where an installed tree keeps its helper
// programs: libexec/orvelle next to the executable's bin folder, so that no prefix is compiled in.
QString installedKeeperProgram()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QLatin1Char('/') + QLatin1String(kNotificationKeeperProgram);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(folder + QStringLiteral("/../libexec/orvelle/") + QLatin1String(kNotificationKeeperProgram));
}

}  // namespace

KeeperNotificationService::Options KeeperNotificationService::defaultOptions()
{
    Options options;
    options.keeperProgram = installedKeeperProgram();
    options.launchProgram = QCoreApplication::applicationFilePath();
    options.launchPayload = takeNotificationLaunchArgument(QCoreApplication::arguments()).payload;
    return options;
}

KeeperNotificationService::KeeperNotificationService(Options options) : options_(std::move(options)) {}

KeeperNotificationService::~KeeperNotificationService()
{
    // Still without a request: it leaves when its channel closes with this process.
    if (preparedKeeper_.channel >= 0)
        ::close(preparedKeeper_.channel);
}

void KeeperNotificationService::prepareForShortRun()
{
    if (preparedKeeper_.channel >= 0)
        return;
    // One started by an earlier run takes ours when it comes.
    if (const auto rendezvous = rendezvousOf(options_.keeperProgram); rendezvous && someKeeperListens(*rendezvous))
        return;
    const QByteArray program = QFile::encodeName(options_.keeperProgram);
    try {
        preparedKeeper_ = spawnKeeper(program);
    } catch (const std::exception&) {
        // Started again, and its failure reported, when the notification is shown.
    }
}

void KeeperNotificationService::dropShortRunPreparation()
{
    letGo(preparedKeeper_);
}

QCoro::Task<> KeeperNotificationService::initialize(ClickHandler onClick)
{
    // The keeper asks no permission and reaches the server only when it has a notification to
    // post; a missing server is reported by the first notification. A click on a kept
    // notification starts a run of its own, so only clicks forwarded to this process arrive here.
    onClick_ = std::move(onClick);
    co_return;
}

void KeeperNotificationService::takeForwardedClick(std::optional<QString> payload)
{
    if (onClick_)
        onClick_(std::move(payload));
}

QCoro::Task<NotificationLaunch> KeeperNotificationService::launchDetails()
{
    NotificationLaunch launch;
    launch.payload = options_.launchPayload;
    launch.launchedByClick = launch.payload.has_value();
    co_return launch;
}

QCoro::Task<> KeeperNotificationService::show(int, QString title, QString body, std::optional<QString> payload)
{
    KeeperRequest request;
    request.title = std::move(title);
    request.body = std::move(body);
    request.payload = std::move(payload);
    request.launchProgram = options_.launchProgram;
    request.lifetime = options_.keeperLifetime;
    request.environment = programEnvironment();
    const QByteArray bytes = request.encode();
    const QByteArray program = QFile::encodeName(options_.keeperProgram);

    int fd = -1;
    bool joined = false;
    if (preparedKeeper_.channel >= 0) {
        fd = std::exchange(preparedKeeper_, Keeper{}).channel;
    } else if (const auto rendezvous = rendezvousOf(options_.keeperProgram)) {
        fd = joinKeeper(*rendezvous);
        joined = fd >= 0;
    }
    if (fd < 0)
        fd = spawnKeeper(program).channel;
    sendRequest(fd, bytes);
    auto reading = readAnswer(fd, options_.keeperAnswerTimeout);
    QByteArray answer = co_await reading;
    if (joined && answer.isEmpty()) {
        // It was leaving as we came: one of our own takes the notification.
        fd = spawnKeeper(program).channel;
        sendRequest(fd, bytes);
        auto retry = readAnswer(fd, options_.keeperAnswerTimeout);
        answer = co_await retry;
    }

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

#include "keeper_notification_service.moc"
