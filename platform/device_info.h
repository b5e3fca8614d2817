#pragma once

#include <QString>

namespace orvelle::platform {

// What error reports say about the operating system they come from.
struct OperatingSystemInfo {
    QString name;           // "macOS", "Linux"
    QString version;        // "14.4", "12" (the distribution's release on Linux)
    QString kernelVersion;  // "23.4.0", "6.1.0-18-amd64"
    QString description;    // "macOS Sonoma (14.4)", "Debian GNU/Linux 12 (bookworm)"
};

// Facts about this machine that error reporting needs.
class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;

    // The machine's system identifier (machine-id on Linux, IOPlatformUUID on a Mac).
    // Empty when the system does not expose one; throws when it cannot be read.
    virtual QString machineUniqueId() const = 0;

    virtual OperatingSystemInfo operatingSystem() const = 0;
};

}  // namespace orvelle::platform
