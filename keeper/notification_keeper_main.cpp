// The notification keeper: what a headless run hands its notification to, to post it and hold it
// after the run has ended. A server ties a notification to the connection that posted it and
// tells only that connection about a click, so the keeper stays on the bus until each of its
// notifications is clicked, closed, its server leaves or its lifetime ends; a click starts
// Orvelle with the notification's payload.
//
// It reads one request on standard input and answers one line on standard output (see
// keeper_protocol.h). While it holds notifications anyway, later runs hand it theirs the same way
// through its rendezvous socket instead of starting a keeper each. A run may still have to
// start one, so it is written against libdbus alone: it loads in a fraction of the time a Qt
// program takes and leaves the processors to the run.
#include "keeper_protocol.h"
#include "notification_contract.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <spawn.h>
#include <unistd.h>

namespace orvelle::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Past the lifetime, the keeper takes its notification down; this much more and it is ended
// by the kernel, whatever it is doing.
constexpr unsigned kHardStopGraceSeconds = 15;

void writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

std::string readRequest(int fd)
{
    std::string bytes;
    char buffer[4096];
    while (bytes.size() <= kMaxKeeperRequestBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

std::string oneLine(std::string answer)
{
    std::replace(answer.begin(), answer.end(), '\n', ' ');
    return answer + '\n';
}

// The run reads one line, then may end; from here on the keeper talks to nobody but the server
// and later runs.
void answerRun(const std::string& answer)
{
    writeAll(STDOUT_FILENO, oneLine(answer));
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

struct MessageDeleter {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;

// What went wrong with a call: the answer's kind and its reason.
struct Failure {
    const char* kind;
    std::string reason;
};

// The socket where later runs find this keeper, and the lock that makes it the only one there.
class Rendezvous {
public:
    Rendezvous() = default;
    Rendezvous(const Rendezvous&) = delete;
    Rendezvous& operator=(const Rendezvous&) = delete;
    ~Rendezvous() { close(); }

    // Listens at `path` unless the folder is not the user's alone or another keeper listens there.
    void open(const std::string& path)
    {
        const std::string folder = path.substr(0, path.rfind('/'));
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
            (info.st_mode & 077) != 0)
            return;
        lock_ = ::open(keeperRendezvousLock(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
            close();
            return;
        }
        // Left behind by a keeper that did not end cleanly; we hold the lock now.
        ::unlink(path.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_un address = keeperRendezvousAddress(path);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0) {
            close();
            return;
        }
        path_ = path;
    }

    // Later runs no longer find us; one that connected meanwhile reads no answer and starts a
    // keeper of its own.
    void close()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
        path_.clear();
        for (int* fd : {&listener_, &lock_}) {
            if (*fd >= 0)
                ::close(std::exchange(*fd, -1));
        }
    }

    int listener() const { return listener_; }

private:
    std::string path_;
    int listener_ = -1;
    int lock_ = -1;
};

class Keeper {
public:
    ~Keeper()
    {
        if (bus_) {
            dbus_connection_close(bus_);
            dbus_connection_unref(bus_);
        }
    }

    // Connected and listening while the run still works: once its request comes, posting it is
    // one call (two when its body has to be escaped for a server that reads markup).
    void connect()
    {
        DBusError error;
        dbus_error_init(&error);
        bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        if (!bus_) {
            connectFailure_ = std::string("no D-Bus session bus: ") + (error.message ? error.message : "");
            dbus_error_free(&error);
            return;
        }
        dbus_connection_set_exit_on_disconnect(bus_, FALSE);
        // Any sender is let through here; only the server that took the notification counts.
        const std::string notifications =
            std::string("type='signal',interface='") + kNotificationsInterface + "',path='" + kNotificationsPath + "'";
        const std::string owner = std::string("type='signal',sender='") + DBUS_SERVICE_DBUS + "',interface='" +
                                  DBUS_INTERFACE_DBUS + "',member='NameOwnerChanged',arg0='" + kNotificationsService +
                                  "'";
        dbus_bus_add_match(bus_, notifications.c_str(), nullptr);
        dbus_bus_add_match(bus_, owner.c_str(), nullptr);
    }

    // Posts the notification; the answer for the run.
    std::string post(const KeeperRequestData& request)
    {
        if (!bus_)
            return std::string(kKeeperUnavailable) + ' ' + connectFailure_;
        std::optional<Failure> failure;
        // Most runs' notifications read the same either way and go out without the extra round
        // trip of asking.
        bool bodyIsMarkup = false;
        if (bodyReadsDifferentlyAsMarkup(request.body)) {
            if (!bodyIsMarkup_ && !readCapabilities(failure))
                return std::string(failure->kind) + ' ' + failure->reason;
            bodyIsMarkup = *bodyIsMarkup_;
        }
        const NotifyCall notify = notifyCallFor(request.title, request.body, request.payload.has_value(), bodyIsMarkup);
        Message reply = call(
            "Notify", [&](DBusMessageIter* arguments) { appendNotify(arguments, notify); }, failure);
        if (!reply)
            return std::string(failure->kind) + ' ' + failure->reason;
        dbus_uint32_t id = 0;
        if (!dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
            return std::string(kKeeperFailed) + " the notification service answered Notify without an id";
        const char* server = dbus_message_get_sender(reply.get());
        posted_.push_back(Posted{id, server ? server : "", request, Clock::now() + request.lifetime, {}});
        armHardStop(std::chrono::duration_cast<std::chrono::milliseconds>(latestDeadline() - Clock::now()));
        return kKeeperPosted;
    }

    // Owns the notifications until something ends each of them; meanwhile, for `servingFor`,
    // posts those of later runs that come through the rendezvous.
    void keep(Rendezvous& rendezvous, std::chrono::milliseconds servingFor)
    {
        int busFd = -1;
        if (!dbus_connection_get_unix_fd(bus_, &busFd))
            return;
        const Clock::time_point servingEnds = Clock::now() + servingFor;
        while (true) {
            // Posting reads whatever else arrives meanwhile: that is handled before waiting.
            while (Message message{dbus_connection_pop_message(bus_)}) handle(message.get());
            takeDownExpired();
            if (posted_.empty())
                return;
            const Clock::time_point now = Clock::now();
            if (now >= servingEnds)
                rendezvous.close();
            Clock::time_point wake = earliestDeadline();
            if (rendezvous.listener() >= 0)
                wake = std::min(wake, servingEnds);
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
            pollfd watched[2] = {{busFd, POLLIN, 0}, {rendezvous.listener(), POLLIN, 0}};
            const int ready =
                ::poll(watched, rendezvous.listener() >= 0 ? 2 : 1,
                       static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait, 0, INT_MAX)));
            if (ready < 0 && errno != EINTR)
                return;
            if (watched[0].revents != 0 && !dbus_connection_read_write(bus_, 0))
                return;  // the bus is gone, and the notifications with it
            if (rendezvous.listener() >= 0 && (watched[1].revents & POLLIN) != 0)
                serveLaterRun(rendezvous.listener());
        }
    }

private:
    struct Posted {
        dbus_uint32_t id;
        std::string server;
        KeeperRequestData request;
        Clock::time_point deadline;
        std::string activationToken;
    };

    // One request from a run that found us, answered as a keeper of its own would.
    void serveLaterRun(int listener)
    {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        // A run writes its request at once; one that does not cannot hold up the others for long.
        const timeval patience{2, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        if (peerIsOurUser(connection)) {
            const std::optional<KeeperRequestData> request = decodeKeeperRequest(readRequest(connection));
            const std::string answer =
                request ? post(*request) : std::string(kKeeperFailed) + " unreadable request";
            writeAll(connection, oneLine(answer));
        }
        ::close(connection);
    }

    void takeDownExpired()
    {
        const Clock::time_point now = Clock::now();
        for (auto it = posted_.begin(); it != posted_.end();) {
            if (it->deadline > now) {
                ++it;
                continue;
            }
            // A notification left up after its keeper is gone could only be clicked in vain.
            const dbus_uint32_t id = it->id;
            it = posted_.erase(it);
            std::optional<Failure> ignored;
            call(
                "CloseNotification",
                [id](DBusMessageIter* arguments) { dbus_message_iter_append_basic(arguments, DBUS_TYPE_UINT32, &id); },
                ignored);
        }
    }

    Clock::time_point earliestDeadline() const
    {
        Clock::time_point earliest = Clock::time_point::max();
        for (const Posted& posted : posted_) earliest = std::min(earliest, posted.deadline);
        return earliest;
    }

    Clock::time_point latestDeadline() const
    {
        Clock::time_point latest = Clock::now();
        for (const Posted& posted : posted_) latest = std::max(latest, posted.deadline);
        return latest;
    }

    // Whether the server reads the body as markup. False when nobody answered.
    bool readCapabilities(std::optional<Failure>& failure)
    {
        Message capabilities = call(
            "GetCapabilities", [](DBusMessageIter*) {}, failure);
        if (!capabilities)
            return false;
        bodyIsMarkup_ = advertises(capabilities.get(), kBodyMarkupCapability);
        return true;
    }

    template <class Append>
    Message call(const char* method, Append append, std::optional<Failure>& failure)
    {
        Message message(
            dbus_message_new_method_call(kNotificationsService, kNotificationsPath, kNotificationsInterface, method));
        if (!message) {
            failure = Failure{kKeeperFailed, "out of memory"};
            return nullptr;
        }
        DBusMessageIter arguments;
        dbus_message_iter_init_append(message.get(), &arguments);
        append(&arguments);
        DBusError error;
        dbus_error_init(&error);
        Message reply(dbus_connection_send_with_reply_and_block(
            bus_, message.get(), static_cast<int>(kNotificationCallTimeout.count()), &error));
        if (!reply) {
            const char* name = error.name ? error.name : "";
            failure = Failure{meansNoNotificationService(name) ? kKeeperUnavailable : kKeeperFailed,
                              notificationCallFailure(method, name, error.message ? error.message : "")};
            dbus_error_free(&error);
        }
        return reply;
    }

    static bool advertises(DBusMessage* capabilities, const char* wanted)
    {
        DBusMessageIter reply;
        DBusMessageIter list;
        if (!dbus_message_iter_init(capabilities, &reply) || dbus_message_iter_get_arg_type(&reply) != DBUS_TYPE_ARRAY)
            return false;
        dbus_message_iter_recurse(&reply, &list);
        while (dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING) {
            const char* capability = nullptr;
            dbus_message_iter_get_basic(&list, &capability);
            if (capability && std::strcmp(capability, wanted) == 0)
                return true;
            dbus_message_iter_next(&list);
        }
        return false;
    }

    static void appendString(DBusMessageIter* iter, const std::string& text)
    {
        const char* value = text.c_str();
        dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
    }

    static void appendNotify(DBusMessageIter* arguments, const NotifyCall& notify)
    {
        appendString(arguments, notify.appName);
        const dbus_uint32_t replaces = notify.replacesId;
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_UINT32, &replaces);
        appendString(arguments, notify.appIcon);
        appendString(arguments, notify.summary);
        appendString(arguments, notify.body);

        DBusMessageIter actions;
        dbus_message_iter_open_container(arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions);
        for (const std::string& action : notify.actions) appendString(&actions, action);
        dbus_message_iter_close_container(arguments, &actions);

        DBusMessageIter hints;
        dbus_message_iter_open_container(arguments, DBUS_TYPE_ARRAY, "{sv}", &hints);
        for (const auto& [name, text] : notify.hints) {
            DBusMessageIter entry;
            DBusMessageIter value;
            dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            appendString(&entry, name);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &value);
            appendString(&value, text);
            dbus_message_iter_close_container(&entry, &value);
            dbus_message_iter_close_container(&hints, &entry);
        }
        dbus_message_iter_close_container(arguments, &hints);

        const dbus_int32_t expireTimeout = notify.expireTimeout;
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_INT32, &expireTimeout);
    }

    void handle(DBusMessage* message)
    {
        if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
            const char* name = nullptr;
            const char* oldOwner = nullptr;
            const char* newOwner = nullptr;
            // The server left: nothing it showed for us is left to click, and the next one may
            // read bodies differently.
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                                      DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
                std::strcmp(name, kNotificationsService) == 0) {
                std::erase_if(posted_, [oldOwner](const Posted& posted) { return posted.server == oldOwner; });
                bodyIsMarkup_.reset();
            }
            return;
        }
        // A well-known name can be claimed by whoever comes first: only the server that took a
        // notification is listened to about it.
        const char* sender = dbus_message_get_sender(message);
        dbus_uint32_t id = 0;
        const char* text = nullptr;
        const auto ours = [&]() {
            return std::find_if(posted_.begin(), posted_.end(), [&](const Posted& posted) {
                return posted.id == id && sender && posted.server == sender;
            });
        };
        if (dbus_message_is_signal(message, kNotificationsInterface, "ActionInvoked")) {
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &text,
                                      DBUS_TYPE_INVALID) &&
                std::strcmp(text, kDefaultAction) == 0) {
                if (const auto it = ours(); it != posted_.end()) {
                    if (it->request.payload)
                        launchOrvelle(*it);
                    posted_.erase(it);
                }
            }
        } else if (dbus_message_is_signal(message, kNotificationsInterface, "ActivationToken")) {
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &text,
                                      DBUS_TYPE_INVALID)) {
                if (const auto it = ours(); it != posted_.end())
                    it->activationToken = text;
            }
        } else if (dbus_message_is_signal(message, kNotificationsInterface, "NotificationClosed")) {
            dbus_uint32_t reason = 0;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason,
                                      DBUS_TYPE_INVALID)) {
                if (const auto it = ours(); it != posted_.end())
                    posted_.erase(it);
            }
        }
    }

    // Orvelle with the payload, in a session of its own, started in the home folder and without
    // our standard streams, in the environment of the run that posted the notification.
    static void launchOrvelle(const Posted& posted)
    {
        const KeeperRequestData& request = posted.request;
        std::string program = request.launchProgram;
        std::string argument = std::string(kNotificationPayloadArgumentPrefix) + *request.payload;
        char* argv[] = {program.data(), argument.data(), nullptr};

        std::vector<std::string> variables = request.environment.empty() ? processEnvironment() : request.environment;
        // Lets the compositor raise the window that the click asked for.
        if (!posted.activationToken.empty()) {
            std::erase_if(variables, [](const std::string& entry) {
                return entry.rfind("XDG_ACTIVATION_TOKEN=", 0) == 0 || entry.rfind("DESKTOP_STARTUP_ID=", 0) == 0;
            });
            variables.push_back("XDG_ACTIVATION_TOKEN=" + posted.activationToken);
            variables.push_back("DESKTOP_STARTUP_ID=" + posted.activationToken);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // Our own SIGCHLD is ignored; Orvelle waits for the programs it starts.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGCHLD);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
        if (const char* home = std::getenv("HOME"))
            posix_spawn_file_actions_addchdir_np(&actions, home);
        pid_t pid = 0;
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    DBusConnection* bus_ = nullptr;
    std::string connectFailure_;
    std::optional<bool> bodyIsMarkup_;
    std::vector<Posted> posted_;
};

}  // namespace
}  // namespace orvelle::platform

int main(int argc, char* argv[])
{
    using namespace orvelle::platform;
    if (argc < 2 || std::strcmp(argv[1], kNotificationKeeperArgument) != 0) {
        std::fprintf(stderr, "%s is started by Orvelle to keep its notifications up\n", argv[0]);
        return 2;
    }
    // The run that started us may be gone by the time we answer it.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    armHardStop(kMaxKeeperLifetime);

    // Orvelle started by a click is not ours to wait for.
    std::signal(SIGCHLD, SIG_IGN);

    Keeper keeper;
    keeper.connect();
    const std::optional<KeeperRequestData> request = decodeKeeperRequest(readRequest(STDIN_FILENO));
    if (!request) {
        answerRun(std::string(kKeeperFailed) + " unreadable request");
        return 1;
    }
    const std::string answer = keeper.post(*request);
    Rendezvous rendezvous;
    // Listening before the answer: a run that comes right after the one it answers finds us.
    // Runs name the keeper as they started it.
    if (answer == kKeeperPosted) {
        if (const auto path = keeperRendezvousPath(std::getenv("XDG_RUNTIME_DIR"),
                                                   std::getenv("DBUS_SESSION_BUS_ADDRESS"), argv[0]))
            rendezvous.open(*path);
    }
    answerRun(answer);
    if (answer != kKeeperPosted)
        return 0;
    // Later runs are taken for as long as the first run's notification may stay.
    keeper.keep(rendezvous, request->lifetime);
    return 0;
}
