#pragma once

// What a headless run and its notification keeper say to each other. The keeper is a small
// program without Qt (a run starts one every time, and it has to load fast), so this is plain
// C++: the request travels as UTF-8 texts with their lengths.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// The largest request a keeper reads.
inline constexpr std::size_t kMaxKeeperRequestBytes = 256 * 1024;

// The keeper's one-line answer on its standard output: one of these, then a space and the reason.
inline constexpr const char* kKeeperPosted = "posted";
inline constexpr const char* kKeeperUnavailable = "unavailable";
inline constexpr const char* kKeeperFailed = "failed";

// What a run hands to its keeper on the keeper's standard input, texts in UTF-8.
struct KeeperRequestData {
    std::string title;
    std::string body;
    std::optional<std::string> payload;
    // Started on a click, with the payload argument; normally the application.
    std::string launchProgram;
    std::chrono::milliseconds lifetime = kMaxKeeperLifetime;
};

std::string encodeKeeperRequest(const KeeperRequestData& request);
// None for anything that is not a whole request; the lifetime is bounded by kMaxKeeperLifetime.
std::optional<KeeperRequestData> decodeKeeperRequest(std::string_view bytes);

}  // namespace orvelle::platform
