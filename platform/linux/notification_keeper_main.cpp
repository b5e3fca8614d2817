// The notification keeper: what each headless run starts to post its notification and hold it
// after the run has ended. A server ties a notification to the connection that posted it and
// tells only that connection about a click, so the keeper stays on the bus until the
// notification is clicked, closed, its server leaves or its lifetime ends; a click starts
// Orvelle with the notification's payload.
//
// It reads one request on standard input and answers one line on standard output (see
// keeper_protocol.h). A run starts one every time, so it is written against libdbus alone: it
// loads in a fraction of the time a Qt program takes and leaves the processors to the run.
#include "keeper_protocol.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace orvelle::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultAction = "default";
constexpr int kCallTimeoutMs = 5000;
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

std::string readStandardInput()
{
    std::string bytes;
    char buffer[4096];
    while (bytes.size() <= kMaxKeeperRequestBytes) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

// The run reads one line, then may end; from here on the keeper talks to nobody but the server.
void answerRun(std::string line)
{
    std::replace(line.begin(), line.end(), '\n', ' ');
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

// As Qt escapes for servers that read the body as markup: file names are ours to show, not to
// format.
std::string escapeMarkup(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Errors that mean nobody is there to show a notification, as opposed to a server that
// refused one.
bool meansNoService(const char* name)
{
    static const char* const kNoService[] = {
        DBUS_ERROR_SERVICE_UNKNOWN, DBUS_ERROR_NO_SERVER,    DBUS_ERROR_NO_REPLY,   DBUS_ERROR_TIMEOUT,
        DBUS_ERROR_TIMED_OUT,       DBUS_ERROR_DISCONNECTED, DBUS_ERROR_NO_NETWORK,
    };
    return name && std::any_of(std::begin(kNoService), std::end(kNoService),
                               [name](const char* known) { return std::strcmp(name, known) == 0; });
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
    // two calls.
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
            std::string("type='signal',interface='") + kInterface + "',path='" + kPath + "'";
        const std::string owner = std::string("type='signal',sender='") + DBUS_SERVICE_DBUS + "',interface='" +
                                  DBUS_INTERFACE_DBUS + "',member='NameOwnerChanged',arg0='" + kService + "'";
        dbus_bus_add_match(bus_, notifications.c_str(), nullptr);
        dbus_bus_add_match(bus_, owner.c_str(), nullptr);
        // Asked now, it also starts an activatable server; asked again when the request comes
        // if nobody answered yet.
        std::optional<Failure> failure;
        readCapabilities(failure);
    }

    // Posts the notification; the answer for the run.
    std::string post(const KeeperRequestData& request)
    {
        if (!bus_)
            return std::string(kKeeperUnavailable) + ' ' + connectFailure_;
        std::optional<Failure> failure;
        if (!bodyIsMarkup_ && !readCapabilities(failure))
            return std::string(failure->kind) + ' ' + failure->reason;
        const bool markup = *bodyIsMarkup_;

        request_ = request;
        const std::string body = markup ? escapeMarkup(request.body) : request.body;
        Message reply = call(
            "Notify", [&](DBusMessageIter* arguments) { appendNotify(arguments, body); }, failure);
        if (!reply)
            return std::string(failure->kind) + ' ' + failure->reason;
        dbus_uint32_t id = 0;
        if (!dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
            return std::string(kKeeperFailed) + " the notification service answered Notify without an id";
        id_ = id;
        server_ = dbus_message_get_sender(reply.get()) ? dbus_message_get_sender(reply.get()) : "";
        return kKeeperPosted;
    }

    // Owns the notification until something ends it.
    void keep()
    {
        const Clock::time_point deadline = Clock::now() + request_.lifetime;
        while (!done_) {
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (remaining.count() <= 0) {
                // A notification left up after its keeper is gone could only be clicked in vain.
                std::optional<Failure> ignored;
                call(
                    "CloseNotification",
                    [this](DBusMessageIter* arguments) {
                        dbus_message_iter_append_basic(arguments, DBUS_TYPE_UINT32, &id_);
                    },
                    ignored);
                return;
            }
            const int wait = static_cast<int>(std::min<std::chrono::milliseconds::rep>(remaining.count(), INT_MAX));
            if (!dbus_connection_read_write(bus_, wait))
                return;  // the bus is gone, and the notification with it
            while (!done_) {
                Message message(dbus_connection_pop_message(bus_));
                if (!message)
                    break;
                handle(message.get());
            }
        }
    }

private:
    // Whether the server reads the body as markup. False when nobody answered.
    bool readCapabilities(std::optional<Failure>& failure)
    {
        Message capabilities = call(
            "GetCapabilities", [](DBusMessageIter*) {}, failure);
        if (!capabilities)
            return false;
        bodyIsMarkup_ = advertises(capabilities.get(), "body-markup");
        return true;
    }

    template <class Append>
    Message call(const char* method, Append append, std::optional<Failure>& failure)
    {
        Message message(dbus_message_new_method_call(kService, kPath, kInterface, method));
        if (!message) {
            failure = Failure{kKeeperFailed, "out of memory"};
            return nullptr;
        }
        DBusMessageIter arguments;
        dbus_message_iter_init_append(message.get(), &arguments);
        append(&arguments);
        DBusError error;
        dbus_error_init(&error);
        Message reply(dbus_connection_send_with_reply_and_block(bus_, message.get(), kCallTimeoutMs, &error));
        if (!reply) {
            const std::string text =
                std::string(error.name ? error.name : "") + ": " + (error.message ? error.message : "");
            failure =
                meansNoService(error.name)
                    ? Failure{kKeeperUnavailable, text}
                    : Failure{kKeeperFailed, std::string("notification service refused ") + method + " with " + text};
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

    // What we post: the application is named "Orvelle" and points at its desktop entry; only a
    // notification with a payload is clickable.
    void appendNotify(DBusMessageIter* arguments, const std::string& body) const
    {
        appendString(arguments, "Orvelle");
        const dbus_uint32_t replaces = 0;
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_UINT32, &replaces);
        appendString(arguments, "orvelle");
        appendString(arguments, request_.title);
        appendString(arguments, body);

        DBusMessageIter actions;
        dbus_message_iter_open_container(arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions);
        if (request_.payload) {
            appendString(&actions, kDefaultAction);
            appendString(&actions, "");
        }
        dbus_message_iter_close_container(arguments, &actions);

        DBusMessageIter hints;
        DBusMessageIter entry;
        DBusMessageIter value;
        dbus_message_iter_open_container(arguments, DBUS_TYPE_ARRAY, "{sv}", &hints);
        dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        appendString(&entry, "desktop-entry");
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &value);
        appendString(&value, "orvelle");
        dbus_message_iter_close_container(&entry, &value);
        dbus_message_iter_close_container(&hints, &entry);
        dbus_message_iter_close_container(arguments, &hints);

        const dbus_int32_t expireTimeout = -1;
        dbus_message_iter_append_basic(arguments, DBUS_TYPE_INT32, &expireTimeout);
    }

    void handle(DBusMessage* message)
    {
        if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
            const char* name = nullptr;
            const char* oldOwner = nullptr;
            const char* newOwner = nullptr;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                                      DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
                std::strcmp(name, kService) == 0 && !server_.empty() && server_ == oldOwner)
                done_ = true;  // the server left: nothing it showed for us is left to click
            return;
        }
        // A well-known name can be claimed by whoever comes first: only the server that took the
        // notification is listened to.
        const char* sender = dbus_message_get_sender(message);
        if (!sender || server_ != sender)
            return;
        dbus_uint32_t id = 0;
        const char* text = nullptr;
        if (dbus_message_is_signal(message, kInterface, "ActionInvoked")) {
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &text,
                                      DBUS_TYPE_INVALID) &&
                id == id_ && std::strcmp(text, kDefaultAction) == 0) {
                if (request_.payload)
                    launchOrvelle();
                done_ = true;
            }
        } else if (dbus_message_is_signal(message, kInterface, "ActivationToken")) {
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &text,
                                      DBUS_TYPE_INVALID) &&
                id == id_)
                activationToken_ = text;
        } else if (dbus_message_is_signal(message, kInterface, "NotificationClosed")) {
            dbus_uint32_t reason = 0;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32, &reason,
                                      DBUS_TYPE_INVALID) &&
                id == id_)
                done_ = true;
        }
    }

    // Orvelle with the payload, in a session of its own, started in the home folder and without
    // our standard streams.
    void launchOrvelle() const
    {
        std::string program = request_.launchProgram;
        std::string argument = std::string(kNotificationPayloadArgumentPrefix) + *request_.payload;
        char* argv[] = {program.data(), argument.data(), nullptr};

        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) {
            const std::string entry = *variable;
            // Lets the compositor raise the window that the click asked for.
            if (!activationToken_.empty() &&
                (entry.rfind("XDG_ACTIVATION_TOKEN=", 0) == 0 || entry.rfind("DESKTOP_STARTUP_ID=", 0) == 0))
                continue;
            variables.push_back(entry);
        }
        if (!activationToken_.empty()) {
            variables.push_back("XDG_ACTIVATION_TOKEN=" + activationToken_);
            variables.push_back("DESKTOP_STARTUP_ID=" + activationToken_);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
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
    KeeperRequestData request_;
    dbus_uint32_t id_ = 0;
    std::string server_;
    std::string activationToken_;
    bool done_ = false;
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

    Keeper keeper;
    keeper.connect();
    const std::optional<KeeperRequestData> request = decodeKeeperRequest(readStandardInput());
    if (!request) {
        answerRun(std::string(kKeeperFailed) + " unreadable request");
        return 1;
    }
    armHardStop(request->lifetime);
    const std::string answer = keeper.post(*request);
    answerRun(answer);
    if (answer == kKeeperPosted)
        keeper.keep();
    return 0;
}
