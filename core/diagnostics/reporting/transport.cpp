#include "transport.h"

#include "platform/runtime/plugin_loader.h"

#include <stdexcept>

namespace orvelle::reporting {

std::unique_ptr<Transport> loadHttpTransport()
{
    QString error;
    TransportMaker* maker = platform::loadPlugin<TransportMaker>(kHttpTransportPlugin, &error);
    if (!maker)
        throw std::runtime_error(error.toStdString());
    return maker->makeTransport();
}

}  // namespace orvelle::reporting
