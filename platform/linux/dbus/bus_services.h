#pragma once

#include "platform/file_manager.h"
#include "platform/file_picker.h"

#include <QObject>

#include <memory>

namespace orvelle::platform {

// The services that speak D-Bus through Qt D-Bus are a plug-in of their own (OrvelleBusPlatform):
// Qt D-Bus and the libraries it brings cost a run memory, and most runs without a window never
// reach the bus. Such a run loads the plug-in when it first needs one of these; a
// run with a window has them built in.
class BusServices {
public:
    virtual ~BusServices() = default;
    virtual std::shared_ptr<OpenWithChooser> openWithChooser() const = 0;
    // The portal's file chooser; it throws PortalUnavailableError where no portal answers.
    virtual std::shared_ptr<FilePicker> portalFilePicker() const = 0;
};

inline constexpr QLatin1String kBusPlatformPlugin("OrvelleBusPlatform");

// The plug-in's services, loaded on the first call; null, and said in the log, where it cannot be
// loaded.
const BusServices* busServices();

}  // namespace orvelle::platform

#define ORVELLE_BUS_SERVICES_IID "app.orvelle.platform.BusServices/1"
Q_DECLARE_INTERFACE(orvelle::platform::BusServices, ORVELLE_BUS_SERVICES_IID)
