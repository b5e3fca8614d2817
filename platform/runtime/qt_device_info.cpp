#include "qt_device_info.h"

#include <QSysInfo>

namespace orvelle::platform {

QString QtDeviceInfo::machineUniqueId() const
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

OperatingSystemInfo QtDeviceInfo::operatingSystem() const
{
    OperatingSystemInfo info;
    const QString kernel = QSysInfo::kernelType();
#if defined(Q_OS_MACOS)
    info.name = QStringLiteral("macOS");
#else
    info.name = kernel == QLatin1String("linux") ? QStringLiteral("Linux") : kernel;
#endif
    info.version = QSysInfo::productVersion();
    info.kernelVersion = QSysInfo::kernelVersion();
    info.description = QSysInfo::prettyProductName();
    return info;
}

}  // namespace orvelle::platform
