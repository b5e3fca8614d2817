// Fuzz target for the notification keeper's requests: a keeper reads them from any run of the
// user that finds its socket, and what it reads goes on the session bus and into the environment
// and arguments of a program it starts on a click.
//
// An input is the bytes a run sends. Beyond "no crash, no hang", a request the keeper accepts
// must be one a run could have sent: title and body clean for the bus (libdbus's own check, which
// ends the keeper when it fails on a string it is asked to send), no text with a zero (it would
// be cut short in a program's arguments or environment), each variable "NAME=value", the
// lifetime within its bound, and its encoding decoding to the same request; accepted bytes are
// that encoding exactly but for a lifetime beyond the bound. A broken invariant aborts, which the
// fuzzer reports.

#include "keeper/keeper_protocol.h"

#include <dbus/dbus.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace orvelle::platform;

void check(bool condition, const char* what, std::string_view input)
{
    if (condition)
        return;
    std::fprintf(stderr, "keeper protocol invariant broken: %s\n  input: %zu bytes\n", what, input.size());
    std::fflush(stderr);
    std::abort();
}

bool holdsZero(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

bool cleanForTheBus(const std::string& text)
{
    return !holdsZero(text) && dbus_validate_utf8(text.c_str(), nullptr);
}

bool sameRequest(const KeeperRequestData& a, const KeeperRequestData& b)
{
    return a.title == b.title && a.body == b.body && a.payload == b.payload && a.launchProgram == b.launchProgram &&
           a.lifetime == b.lifetime && a.environment == b.environment;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::optional<KeeperRequestData> request = decodeKeeperRequest(input);
    if (!request)
        return 0;

    check(cleanForTheBus(request->title), "the title would end the keeper on the bus", input);
    check(cleanForTheBus(request->body), "the body would end the keeper on the bus", input);
    check(!request->payload || !holdsZero(*request->payload), "the payload argument would be cut short", input);
    check(!holdsZero(request->launchProgram), "the program to start would be cut short", input);
    for (const std::string& variable : request->environment) {
        check(!holdsZero(variable), "a variable would be cut short", input);
        check(variable.find('=') != std::string::npos, "a variable without \"=\"", input);
    }
    check(request->lifetime.count() > 0 && request->lifetime <= kMaxKeeperLifetime, "the lifetime is out of bounds",
          input);

    const std::string encoded = encodeKeeperRequest(*request);
    const std::optional<KeeperRequestData> again = decodeKeeperRequest(encoded);
    check(again.has_value(), "the encoding of an accepted request is refused", input);
    check(sameRequest(*request, *again), "the encoding of an accepted request decodes to another", input);
    // Only a lifetime beyond the bound, which decoding shortens, makes the bytes differ.
    if (encoded != input)
        check(request->lifetime == kMaxKeeperLifetime && encoded.size() == input.size(),
              "accepted bytes are not the request's own encoding", input);
    return 0;
}
