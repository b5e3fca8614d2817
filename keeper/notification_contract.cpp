#include "notification_contract.h"

#include <algorithm>
#include <iterator>

namespace orvelle::platform {
namespace {

// Markup is XML: in text, only these stand for something other than themselves. Quotes do only
// inside a tag, and we write none.
constexpr std::string_view kMarkupCharacters = "&<>";

constexpr std::string_view kBusError = "org.freedesktop.DBus.Error.";

}  // namespace

NotifyCall notifyCallFor(std::string title, std::string body, bool clickable, bool bodyIsMarkup)
{
    NotifyCall call;
    call.appName = "Orvelle";
    call.appIcon = "orvelle";
    call.summary = std::move(title);
    call.body = bodyIsMarkup ? escapeBodyMarkup(body) : std::move(body);
    if (clickable)
        call.actions = {kDefaultAction, ""};
    call.hints = {{"desktop-entry", "orvelle"}};
    return call;
}

bool bodyReadsDifferentlyAsMarkup(std::string_view body)
{
    return body.find_first_of(kMarkupCharacters) != std::string_view::npos;
}

std::string escapeBodyMarkup(std::string_view body)
{
    std::string escaped;
    escaped.reserve(body.size());
    for (const char c : body) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

bool meansNoNotificationService(std::string_view errorName)
{
    // Nobody to answer: the bus knows no server (dbus-daemon says ServiceUnknown, dbus-broker
    // NameHasNoOwner), or could not start the one it knows (dbus-daemon's Spawn errors, or
    // TimedOut); we have no bus (NoServer, NoNetwork, Disconnected); or the server never answered
    // (NoReply, Timeout). The server is optional on a desktop, so none of these is our failure.
    static constexpr std::string_view kNoService[] = {
        "ServiceUnknown", "NameHasNoOwner", "TimedOut", "NoServer", "NoNetwork", "Disconnected", "NoReply", "Timeout",
    };
    if (!errorName.starts_with(kBusError))
        return false;
    const std::string_view name = errorName.substr(kBusError.size());
    return name.starts_with("Spawn.") ||
           std::find(std::begin(kNoService), std::end(kNoService), name) != std::end(kNoService);
}

std::string notificationCallFailure(std::string_view method, std::string_view errorName, std::string_view errorMessage)
{
    std::string error = std::string(errorName) + ": " + std::string(errorMessage);
    if (meansNoNotificationService(errorName))
        return error;
    return "notification service refused " + std::string(method) + " with " + error;
}

}  // namespace orvelle::platform
