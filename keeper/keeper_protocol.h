#pragma once

// What a headless run and its notification keeper say to each other. The keeper is a small
// program without Qt (a run may have to start one, and it has to load fast), so this is plain
// C++: the request travels as texts with their lengths.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/un.h>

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
// Unavailable when nobody is there to show a notification (meansNoNotificationService), failed
// when a server refused it: the run reads them as the application reads its own calls' errors.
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
    // The run's environment, "NAME=value" each: what a click starts is started as the run was,
    // also when a keeper started by an earlier run posted it.
    std::vector<std::string> environment;
};

// This process's environment, "NAME=value" each, as a request carries it.
std::vector<std::string> processEnvironment();

std::string encodeKeeperRequest(const KeeperRequestData& request);
// None for anything that is not a whole request, holds a zero in a text, or has a title or body
// that is not UTF-8; the lifetime is bounded by kMaxKeeperLifetime.
std::optional<KeeperRequestData> decodeKeeperRequest(std::string_view bytes);

// A keeper that holds notifications stays on the bus anyway; for one lifetime it also takes the
// requests of later runs that would reach the same bus through the same keeper program, which
// then neither start nor connect a keeper of their own. They meet at this socket in the user's
// runtime folder: none without that folder, for a bus address, or where the path would not fit
// a socket's address. The file beside it with ".lock" appended is held by the keeper that
// listens there.
std::optional<std::string> keeperRendezvousPath(const char* runtimeFolder, const char* busAddress,
                                                const std::string& keeperProgram);
std::string keeperRendezvousLock(const std::string& rendezvous);
// The rendezvous as a socket address; the path fits, keeperRendezvousPath made sure.
sockaddr_un keeperRendezvousAddress(const std::string& rendezvous);
// Whether the other end of a connected socket runs as our user: both ends ask.
bool peerIsOurUser(int connection);

}  // namespace orvelle::platform
