// The plug-in with the services a run without a window reaches through Qt D-Bus.
#include "bus_services.h"

#include "platform/linux/files/portal_file_picker.h"
#include "platform/linux/files/portal_open_with_chooser.h"

#include <QtPlugin>

namespace orvelle::platform {
namespace {

class BusPlatformPlugin : public QObject, public BusServices {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORVELLE_BUS_SERVICES_IID)
    Q_INTERFACES(orvelle::platform::BusServices)

public:
    std::shared_ptr<OpenWithChooser> openWithChooser() const override
    {
        return std::make_shared<PortalOpenWithChooser>();
    }
    std::shared_ptr<FilePicker> portalFilePicker() const override { return std::make_shared<PortalFilePicker>(); }
};

}  // namespace
}  // namespace orvelle::platform

#include "bus_services_plugin.moc"
