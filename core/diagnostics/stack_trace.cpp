#include "stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace orvelle {

namespace {

QString demangle(const char* symbol)
{
    if (!symbol)
        return {};
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                     &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : symbol);
}

}  // namespace

StackTrace StackTrace::capture(int skip)
{
    constexpr int kMaxFrames = 64;
    void* addresses[kMaxFrames];
    const int count = ::backtrace(addresses, kMaxFrames);

    StackTrace trace;
    // Frame 0 is capture() itself.
    for (int i = 1 + skip; i < count; ++i) {
        StackFrame frame;
        frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
        Dl_info info{};
        if (::dladdr(addresses[i], &info) != 0) {
            frame.function = demangle(info.dli_sname);
            frame.image = QString::fromUtf8(info.dli_fname ? info.dli_fname : "");
            frame.imageBase = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        }
        trace.frames_.push_back(std::move(frame));
    }
    return trace;
}

QString StackTrace::toString() const
{
    QString text;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const StackFrame& frame = frames_[i];
        if (i > 0)
            text += QLatin1Char('\n');
        text += QStringLiteral("#%1 0x%2 ").arg(i).arg(frame.address, 0, 16);
        text += frame.function.isEmpty() ? QStringLiteral("???") : frame.function;
        if (!frame.image.isEmpty())
            text += QStringLiteral(" (%1+0x%2)").arg(frame.image).arg(frame.address - frame.imageBase, 0, 16);
    }
    return text;
}

}  // namespace orvelle
