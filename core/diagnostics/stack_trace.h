#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace orvelle {

struct StackFrame {
    std::uintptr_t address = 0;
    QString function;      // demangled, empty when the symbol is not exported
    QString image;         // path of the loaded image that holds the address
    std::uintptr_t imageBase = 0;
};

// The call stack of the current thread, innermost frame first.
class StackTrace {
public:
    StackTrace() = default;

    // skip: frames above the caller to leave out.
    static StackTrace capture(int skip = 0);

    const std::vector<StackFrame>& frames() const { return frames_; }
    bool empty() const { return frames_.empty(); }

    // One frame per line: "#0 0x7f...  function (image+0x1a2b)".
    QString toString() const;

private:
    std::vector<StackFrame> frames_;
};

}  // namespace orvelle
