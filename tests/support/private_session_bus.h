#pragma once

#include "private_bus.h"

#include <QByteArray>

namespace orvelle::testing {

// A private bus that programs the test starts find as their session bus, until it ends.
class PrivateSessionBus : public PrivateBus {
public:
    PrivateSessionBus() : previousAddress_(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        if (isRunning())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address().toUtf8());
    }

    ~PrivateSessionBus() { qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_); }

    bool isUp() const { return isRunning(); }

private:
    QByteArray previousAddress_;
};

}  // namespace orvelle::testing
