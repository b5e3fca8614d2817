#include "bus_services.h"

#include "platform/diagnostics.h"
#include "platform/runtime/plugin_loader.h"

namespace orvelle::platform {

const BusServices* busServices()
{
    static const BusServices* const services = [] {
        QString error;
        const BusServices* loaded = loadPlugin<BusServices>(kBusPlatformPlugin, &error);
        if (!loaded)
            diagnostics::warn(error + QStringLiteral(": the run goes on without the desktop's D-Bus services"));
        return loaded;
    }();
    return services;
}

}  // namespace orvelle::platform
