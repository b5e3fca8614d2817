#pragma once

#include "platform/device_info.h"

#include <stdexcept>

namespace orvelle::platform::testing {

// A machine with a known identifier, or one whose identifier cannot be read.
class FakeDeviceInfo : public DeviceInfo {
public:
    explicit FakeDeviceInfo(QString machineId = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0"))
        : machineId_(std::move(machineId))
    {
    }

    QString machineUniqueId() const override
    {
        ++reads_;
        if (failing_)
            throw std::runtime_error("machine id unreadable");
        return machineId_;
    }

    OperatingSystemInfo operatingSystem() const override
    {
        return {QStringLiteral("Linux"), QStringLiteral("12"), QStringLiteral("6.1.0-test"),
                QStringLiteral("Debian GNU/Linux 12 (bookworm)")};
    }

    void setFailing(bool failing) { failing_ = failing; }
    int reads() const { return reads_; }

private:
    QString machineId_;
    bool failing_ = false;
    mutable int reads_ = 0;
};

}  // namespace orvelle::platform::testing
