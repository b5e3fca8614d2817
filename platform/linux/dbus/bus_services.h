#pragma once

#include "platform/file_manager.h"
#include "platform/file_picker.h"

#include <memory>

namespace orvelle::platform {

// The services that speak D-Bus through Qt D-Bus live in a library of their own
// (OrvelleBusPlatform): Qt D-Bus and the libraries it brings cost a run about 1 MB of memory,
// and most runs without a window never reach the bus. Such a run loads the library when it
// first needs one of these; a run with a window has it linked.
struct BusServices {
    std::shared_ptr<OpenWithChooser> (*openWithChooser)();
    // The portal's file chooser; it throws PortalUnavailableError where no portal answers.
    std::shared_ptr<FilePicker> (*portalFilePicker)();
};

// The library's services, loaded from beside this library on the first call; null, and said in
// the log, where it cannot be loaded.
const BusServices* busServices();

}  // namespace orvelle::platform

// The library's one entry.
extern "C" const orvelle::platform::BusServices* orvelleBusServices();
