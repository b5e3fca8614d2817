#pragma once

#include "platform/device_info.h"

namespace orvelle::platform {

// Device facts as Qt reports them for the running system.
class QtDeviceInfo : public DeviceInfo {
public:
    QString machineUniqueId() const override;
    OperatingSystemInfo operatingSystem() const override;
};

}  // namespace orvelle::platform
