#include "code_location.h"

#include <QFile>

#include <dlfcn.h>
#include <execinfo.h>

namespace orvelle::platform {

std::optional<CodeLocation> locateCode(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return std::nullopt;
    CodeLocation location;
    location.image = QFile::decodeName(info.dli_fname);
    location.imageBase = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    if (info.dli_sname)
        location.symbol = QString::fromUtf8(info.dli_sname);
    return location;
}

std::vector<void*> callStack(int maxFrames)
{
    std::vector<void*> addresses(static_cast<std::size_t>(maxFrames) + 1);
    const int count = ::backtrace(addresses.data(), maxFrames + 1);
    // Frame 0 is this function itself.
    if (count <= 1)
        return {};
    return std::vector<void*>(addresses.begin() + 1, addresses.begin() + count);
}

void* symbolInLibrary(const char* libraryPath, const char* symbol)
{
    void* library = ::dlopen(libraryPath, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    return library ? ::dlsym(library, symbol) : nullptr;
}

}  // namespace orvelle::platform
