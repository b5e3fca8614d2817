#include "keeper_protocol.h"

#include <algorithm>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace orvelle::platform {
namespace {

constexpr std::string_view kMagic = "ORNK2";

void putNumber(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void putText(std::string& out, const std::string& text)
{
    putNumber(out, text.size());
    out += text;
}

bool takeNumber(std::string_view& in, std::uint64_t& value)
{
    if (in.size() < 8)
        return false;
    value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(8);
    return true;
}

// Text as the bus takes it: UTF-8 without overlong forms, surrogates or code points beyond
// U+10FFFF (libdbus ends the keeper on any other string it is asked to send), and no zero.
bool isBusText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t point = 0;
        if ((lead & 0xe0) == 0xc0) {
            length = 2;
            point = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            point = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3f);
        }
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

bool takeText(std::string_view& in, std::string& text)
{
    std::uint64_t size = 0;
    if (!takeNumber(in, size) || size > in.size())
        return false;
    const std::string_view taken = in.substr(0, size);
    // A zero would cut the text short on the bus, or in the arguments and environment of the
    // program a click starts.
    if (taken.find('\0') != std::string_view::npos)
        return false;
    text.assign(taken);
    in.remove_prefix(size);
    return true;
}

}  // namespace

std::vector<std::string> processEnvironment()
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    return variables;
}

std::string encodeKeeperRequest(const KeeperRequestData& request)
{
    std::string out(kMagic);
    putText(out, request.title);
    putText(out, request.body);
    out.push_back(request.payload ? '\1' : '\0');
    putText(out, request.payload.value_or(std::string()));
    putText(out, request.launchProgram);
    putNumber(out, static_cast<std::uint64_t>(std::max<std::int64_t>(0, request.lifetime.count())));
    putNumber(out, request.environment.size());
    for (const std::string& variable : request.environment) putText(out, variable);
    return out;
}

std::optional<KeeperRequestData> decodeKeeperRequest(std::string_view in)
{
    if (in.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    in.remove_prefix(kMagic.size());
    KeeperRequestData request;
    std::string payload;
    std::uint64_t lifetime = 0;
    if (!takeText(in, request.title) || !takeText(in, request.body) || in.empty())
        return std::nullopt;
    // Title and body go on the bus; the rest only into a program's arguments and environment,
    // where any bytes but a zero are fine.
    if (!isBusText(request.title) || !isBusText(request.body))
        return std::nullopt;
    const char hasPayload = in.front();
    in.remove_prefix(1);
    std::uint64_t variables = 0;
    if ((hasPayload != '\0' && hasPayload != '\1') || !takeText(in, payload) || !takeText(in, request.launchProgram) ||
        !takeNumber(in, lifetime) || lifetime == 0 || !takeNumber(in, variables))
        return std::nullopt;
    // A request without a payload carries an empty one: one that says none and brings one is
    // not a request any run sends.
    if (hasPayload == '\0' && !payload.empty())
        return std::nullopt;
    // Each takes at least its length: a count beyond what is left is no request.
    if (variables > in.size() / 8)
        return std::nullopt;
    request.environment.resize(variables);
    for (std::string& variable : request.environment) {
        if (!takeText(in, variable) || variable.find('=') == std::string::npos)
            return std::nullopt;
    }
    if (!in.empty())
        return std::nullopt;
    if (hasPayload == '\1')
        request.payload = std::move(payload);
    const auto bound = static_cast<std::uint64_t>(kMaxKeeperLifetime.count());
    request.lifetime = std::chrono::milliseconds(std::min(lifetime, bound));
    return request;
}

std::optional<std::string> keeperRendezvousPath(const char* runtimeFolder, const char* busAddress,
                                                const std::string& keeperProgram)
{
    if (!runtimeFolder || runtimeFolder[0] != '/' || !busAddress || !*busAddress)
        return std::nullopt;
    // FNV-1a: a name for the pair, not a secret; the folder is the user's alone.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto add = [&hash](std::string_view text) {
        for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        hash = (hash ^ 0xff) * 0x100000001b3ULL;
    };
    add(busAddress);
    add(keeperProgram);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name = "/orvelle-keeper-";
    name += kMagic.substr(4);
    name += '-';
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xf];
    std::string path = std::string(runtimeFolder) + name + ".socket";
    // sockaddr_un's path holds 108 bytes with its terminating zero.
    if (path.size() >= 108)
        return std::nullopt;
    return path;
}

std::string keeperRendezvousLock(const std::string& rendezvous)
{
    return rendezvous + ".lock";
}

sockaddr_un keeperRendezvousAddress(const std::string& rendezvous)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, rendezvous.c_str(), std::min(rendezvous.size() + 1, sizeof address.sun_path));
    return address;
}

bool peerIsOurUser(int connection)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace orvelle::platform
