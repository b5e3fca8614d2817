#include "bus_services.h"

#include "platform/linux/files/portal_file_picker.h"
#include "platform/linux/files/portal_open_with_chooser.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const orvelle::platform::BusServices* orvelleBusServices()
{
    using namespace orvelle::platform;
    static const BusServices services{
        [] () -> std::shared_ptr<OpenWithChooser> { return std::make_shared<PortalOpenWithChooser>(); },
        [] () -> std::shared_ptr<FilePicker> { return std::make_shared<PortalFilePicker>(); },
    };
    return &services;
}
