#pragma once

#include <QString>

namespace orvelle::platform {

// Which desktop's rules the core follows. Both rule sets are compiled everywhere; the host
// registers the running system's profile and tests register whichever they exercise.
enum class OsFamily { macOS, linuxDesktop };

struct PlatformProfile {
    OsFamily os = OsFamily::macOS;
    // The operating system's major version (14 for macOS Sonoma); 0 when unknown.
    int osMajorVersion = 0;
    // Prefix for the fixed system folders the rules read ("/Volumes", "/media", "/mnt",
    // "/proc/self/mounts"). Empty in the application; tests point it at a temporary folder.
    QString systemRoot;

    // The running system.
    static PlatformProfile current();
    // The profile the host or a test registered, else the running system's: whose rules the
    // window's texts and layout follow.
    static PlatformProfile inUse();

    QString systemPath(const QString& absolutePath) const { return systemRoot + absolutePath; }
    bool isMac() const { return os == OsFamily::macOS; }
};

}  // namespace orvelle::platform
