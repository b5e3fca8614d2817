#pragma once

// What we ask of the desktop's org.freedesktop.Notifications server and how we read its answers,
// the same for both that post there: the application while its window is open, and the
// notification keeper for headless runs. Plain C++, since the keeper carries no Qt.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvelle::platform {

inline constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationsInterface = "org.freedesktop.Notifications";
// The action a server reports for a click on the notification itself.
inline constexpr const char* kDefaultAction = "default";
// Advertised by the servers that read the body as markup.
inline constexpr const char* kBodyMarkupCapability = "body-markup";
// How long a call waits for the server's answer.
inline constexpr std::chrono::milliseconds kNotificationCallTimeout{5000};

// The arguments of one Notify call, in the order of the call; every hint we give is a text.
struct NotifyCall {
    std::string appName;
    std::uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::vector<std::pair<std::string, std::string>> hints;
    std::int32_t expireTimeout = -1;
};

// What we post: the application is named "Orvelle" and points at its desktop entry; only a
// notification with a payload is clickable. A server that reads the body as markup gets it
// escaped, since file names are ours to show, not to format.
NotifyCall notifyCallFor(std::string title, std::string body, bool clickable, bool bodyIsMarkup);

// Whether markup would read this body differently from plain text. Only then does it matter how
// the server reads bodies, which takes a call to ask.
bool bodyReadsDifferentlyAsMarkup(std::string_view body);
// The body as markup that reads as the plain text.
std::string escapeBodyMarkup(std::string_view body);

// Whether a call that failed with this error found nobody to show a notification, as opposed to
// a server that refused it.
bool meansNoNotificationService(std::string_view errorName);
// Why a call failed, as the log says it.
std::string notificationCallFailure(std::string_view method, std::string_view errorName, std::string_view errorMessage);

}  // namespace orvelle::platform
