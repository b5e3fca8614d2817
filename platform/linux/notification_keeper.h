#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace orvelle::platform {

// The keeper's executable, installed beside the application's.
inline constexpr const char* kNotificationKeeperProgram = "orvelle-notification-keeper";
// The first argument of every keeper start; the keeper refuses to run without it.
inline constexpr const char* kNotificationKeeperArgument = "--notification-keeper";
// How a click on a kept notification hands its payload to the Orvelle it starts.
inline constexpr const char* kNotificationPayloadArgumentPrefix = "--notification-payload=";
// No keeper stays longer, whatever it is asked for: a notification still up after this long
// has long been read.
inline constexpr std::chrono::milliseconds kMaxKeeperLifetime = std::chrono::minutes(10);

// What a run hands to its keeper on the keeper's standard input.
struct KeeperRequest {
    QString title;
    QString body;
    std::optional<QString> payload;
    // Started on a click, with the payload argument; normally the application.
    QString launchProgram;
    std::chrono::milliseconds lifetime = kMaxKeeperLifetime;

    QByteArray encode() const;
    static std::optional<KeeperRequest> decode(const QByteArray& bytes);
};

// The keeper's one-line answer on its standard output.
inline constexpr const char* kKeeperPosted = "posted";
inline constexpr const char* kKeeperUnavailable = "unavailable";
inline constexpr const char* kKeeperFailed = "failed";

bool isNotificationKeeperInvocation(int argc, char** argv);

// The keeper: reads one request from standard input, posts the notification, answers on standard
// output and then owns the notification until it is clicked, closed, its server leaves or the
// lifetime ends. The whole of the keeper's executable; returns the exit status.
int runNotificationKeeper(int argc, char** argv);

// Removes the payload argument of a click-started run from the arguments (the core never sees
// it) and remembers the payload for the launch query.
QStringList takeNotificationLaunchArgument(QStringList arguments);

// The payload remembered by takeNotificationLaunchArgument, if this run was started by a click.
std::optional<QString> notificationLaunchPayload();
void setNotificationLaunchPayloadForTests(std::optional<QString> payload);

}  // namespace orvelle::platform
