#pragma once

// The data an error report is made of. These types are the seam between the application's
// reporting rules and the client that delivers reports, so that a vendor SDK can take the
// client's place without the rules changing.

#include "platform/device_info.h"
#include "core/diagnostics/stack_trace.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace orvelle::reporting {

// What a capture returns when nothing was sent because the client is not active.
inline constexpr const char* kEmptyEventId = "00000000000000000000000000000000";

enum class Level { debug, info, warning, error, fatal };
QString levelName(Level level);

struct User {
    std::optional<QString> id;
};

struct ExceptionRecord {
    QString type;   // "std::runtime_error"
    QString value;  // what() of the error
    StackTrace stackTrace;
    bool handled = true;  // false for errors that nobody caught
    QString mechanism;    // how an uncaught error was caught: "std::terminate", "coroutine"
};

// The type name and text of a caught error.
ExceptionRecord exceptionRecord(const std::exception_ptr& error, StackTrace stackTrace);

struct Event {
    QString eventId;  // 32 lower-case hex digits
    QDateTime timestamp;
    Level level = Level::error;
    std::optional<QString> message;
    std::optional<ExceptionRecord> exception;
    std::optional<StackTrace> threadStack;  // where a message was captured
    std::optional<User> user;
    QString release;
    QString environment;
    platform::OperatingSystemInfo os;
};

// A file that goes with one event; its bytes are read when the event is sent.
struct Attachment {
    QString path;
    QString filename;
    QString contentType = QStringLiteral("text/plain");
};

// What a caller may add to one event before it is captured.
class Scope {
public:
    void addAttachment(Attachment attachment) { attachments_.append(std::move(attachment)); }
    const QList<Attachment>& attachments() const { return attachments_; }

private:
    QList<Attachment> attachments_;
};

// Passed to the filter along with each event; nothing in it is needed today.
struct Hint {};

// The filter every event passes before it is sent: the event to send, or nothing to drop it.
using BeforeSend = std::function<std::optional<Event>(Event event, const Hint& hint)>;

}  // namespace orvelle::reporting
