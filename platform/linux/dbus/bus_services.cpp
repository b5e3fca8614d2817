#include "bus_services.h"

#include "platform/code_location.h"
#include "platform/diagnostics.h"

#include <QFile>
#include <QFileInfo>

namespace orvelle::platform {

const BusServices* busServices()
{
    static const BusServices* const services = [] () -> const BusServices* {
        const std::optional<CodeLocation> self = locateCode(reinterpret_cast<const void*>(&busServices));
        if (!self)
            return nullptr;
        const QString library = QFileInfo(self->image).absolutePath() + QStringLiteral("/libOrvelleBusPlatform.so");
        using Entry = decltype(&orvelleBusServices);
        const auto entry =
            reinterpret_cast<Entry>(symbolInLibrary(QFile::encodeName(library).constData(), "orvelleBusServices"));
        if (!entry) {
            diagnostics::warn(QStringLiteral("Cannot load %1: the run goes on without the desktop's D-Bus services")
                                  .arg(library));
            return nullptr;
        }
        return entry();
    }();
    return services;
}

}  // namespace orvelle::platform
