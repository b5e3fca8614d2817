#include "keeper_protocol.h"

#include <algorithm>

namespace orvelle::platform {
namespace {

constexpr std::string_view kMagic = "ORNK1";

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

bool takeText(std::string_view& in, std::string& text)
{
    std::uint64_t size = 0;
    if (!takeNumber(in, size) || size > in.size())
        return false;
    text.assign(in.substr(0, size));
    in.remove_prefix(size);
    return true;
}

}  // namespace

std::string encodeKeeperRequest(const KeeperRequestData& request)
{
    std::string out(kMagic);
    putText(out, request.title);
    putText(out, request.body);
    out.push_back(request.payload ? '\1' : '\0');
    putText(out, request.payload.value_or(std::string()));
    putText(out, request.launchProgram);
    putNumber(out, static_cast<std::uint64_t>(std::max<std::int64_t>(0, request.lifetime.count())));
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
    const char hasPayload = in.front();
    in.remove_prefix(1);
    if ((hasPayload != '\0' && hasPayload != '\1') || !takeText(in, payload) || !takeText(in, request.launchProgram) ||
        !takeNumber(in, lifetime) || !in.empty() || lifetime == 0)
        return std::nullopt;
    if (hasPayload == '\1')
        request.payload = std::move(payload);
    const auto bound = static_cast<std::uint64_t>(kMaxKeeperLifetime.count());
    request.lifetime = std::chrono::milliseconds(std::min(lifetime, bound));
    return request;
}

}  // namespace orvelle::platform
