#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvelle::platform {

// Where a piece of code was loaded from, as the dynamic loader knows it.
struct CodeLocation {
    QString image;               // the library or program file
    std::uintptr_t imageBase = 0;  // where that file was loaded
    QString symbol;              // the nearest exported symbol, mangled; empty when there is none
};

// The location of the code at an address; nothing for an address no loaded file holds.
std::optional<CodeLocation> locateCode(const void* address);

// The return addresses of the calling thread's stack, innermost first, starting with the caller
// of this function; at most maxFrames of them.
std::vector<void*> callStack(int maxFrames);

// Loads the library at libraryPath for the rest of the process, past Qt's plug-in loader, and
// finds symbol in it; null when either cannot be found.
void* symbolInLibrary(const char* libraryPath, const char* symbol);

}  // namespace orvelle::platform
