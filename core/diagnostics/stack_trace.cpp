#include "stack_trace.h"

#include "platform/code_location.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace orvelle {

namespace {

QString demangle(const QString& symbol)
{
    if (symbol.isEmpty())
        return {};
    const QByteArray mangled = symbol.toUtf8();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : symbol;
}

}  // namespace

StackTrace StackTrace::capture(int skip)
{
    constexpr int kMaxFrames = 64;
    const std::vector<void*> addresses = platform::callStack(kMaxFrames);

    StackTrace trace;
    // Frame 0 is capture() itself.
    for (std::size_t i = 1 + static_cast<std::size_t>(std::max(skip, 0)); i < addresses.size(); ++i) {
        StackFrame frame;
        frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
        if (const std::optional<platform::CodeLocation> location = platform::locateCode(addresses[i])) {
            frame.function = demangle(location->symbol);
            frame.image = location->image;
            frame.imageBase = location->imageBase;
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
