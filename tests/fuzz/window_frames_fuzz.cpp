// Fuzz target for the frames the session's open window reads from later runs on its socket.
//
// An input is the bytes a run sends, which arrive in pieces. Beyond "no crash, no hang", reading
// must not depend on how they are cut: what the first bytes make is "not yet" or the same answer
// as for all of them. A whole request took exactly its length field and its body, holds no zero
// in any text, and its own frame reads back as the same request. A broken invariant aborts,
// which the fuzzer reports.

#include "platform/linux/window/session_window.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using orvelle::platform::WindowFrameRead;
using orvelle::platform::WindowRequest;
using Status = WindowFrameRead::Status;

void check(bool condition, const char* what, QByteArrayView input)
{
    if (condition)
        return;
    std::fprintf(stderr, "window frame invariant broken: %s\n  input: %lld bytes\n", what,
                 static_cast<long long>(input.size()));
    std::fflush(stderr);
    std::abort();
}

bool holdsZero(const QString& text)
{
    return text.contains(QChar(u'\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const WindowFrameRead whole = orvelle::platform::readWindowFrame(input);

    // The pieces a socket may hand over first: every short prefix, and a few longer ones.
    const qsizetype n = input.size();
    for (const qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(4), qsizetype(5), n / 3, n / 2,
                                n - 1}) {
        if (cut < 0 || cut >= n)
            continue;
        const WindowFrameRead first = orvelle::platform::readWindowFrame(input.first(cut));
        check(first.status == Status::incomplete || first == whole, "reading depends on how the bytes are cut", input);
    }

    switch (whole.status) {
        case Status::incomplete:
            check(!whole.request && whole.frameBytes == 0, "an incomplete frame carries a request", input);
            check(n < 4 || n < 4 + static_cast<qsizetype>(qFromBigEndian<quint32>(input.data())),
                  "a whole frame is taken for an incomplete one", input);
            break;
        case Status::malformed:
            check(!whole.request, "a malformed frame carries a request", input);
            break;
        case Status::complete: {
            check(whole.request.has_value(), "a whole frame without its request", input);
            const WindowRequest& request = *whole.request;
            check(whole.frameBytes == 4 + static_cast<qsizetype>(qFromBigEndian<quint32>(input.data())),
                  "a whole frame took other than its length", input);
            check(whole.frameBytes <= 4 + orvelle::platform::kMaxWindowRequestBytes, "a frame beyond the bound",
                  input);
            check(std::none_of(request.arguments.cbegin(), request.arguments.cend(), holdsZero),
                  "an argument holds a zero", input);
            check(!request.notificationPayload || !holdsZero(*request.notificationPayload),
                  "the payload holds a zero", input);
            check(!holdsZero(request.activationToken), "the token holds a zero", input);
            const QByteArray again = orvelle::platform::windowFrame(orvelle::platform::encodeWindowRequest(request));
            const WindowFrameRead reread = orvelle::platform::readWindowFrame(again);
            check(reread.status == Status::complete && reread.request == request && reread.frameBytes == again.size(),
                  "a request's own frame does not read back as it", input);
            break;
        }
    }
    return 0;
}
