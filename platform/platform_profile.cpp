#include "platform/platform_profile.h"

#include "platform/runtime/service_registry.h"

#include <QOperatingSystemVersion>

namespace orvelle::platform {

PlatformProfile PlatformProfile::current()
{
    PlatformProfile profile;
#if defined(Q_OS_MACOS)
    profile.os = OsFamily::macOS;
#else
    profile.os = OsFamily::linuxDesktop;
#endif
    profile.osMajorVersion = QOperatingSystemVersion::current().majorVersion();
    if (profile.osMajorVersion < 0)
        profile.osMajorVersion = 0;
    return profile;
}

PlatformProfile PlatformProfile::inUse()
{
    if (auto profile = ServiceRegistry::instance().find<PlatformProfile>())
        return *profile;
    return current();
}

}  // namespace orvelle::platform
