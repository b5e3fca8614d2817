#include "transport.h"

#include "platform/code_location.h"

#include <QFileInfo>
#include <QLibrary>

#include <stdexcept>

namespace orvelle::reporting {

std::unique_ptr<Transport> loadHttpTransport()
{
    // Beside the library this code is in, wherever that was installed.
    const std::optional<platform::CodeLocation> self =
        platform::locateCode(reinterpret_cast<const void*>(&loadHttpTransport));
    if (!self)
        throw std::runtime_error("cannot tell where the application's libraries are");
    const QString folder = QFileInfo(self->image).absolutePath();
    QLibrary module(folder + QStringLiteral("/OrvelleHttpTransport"));
    // Never unloaded: replies and their callbacks may outlive any one transport.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    auto* create = reinterpret_cast<OrvelleCreateHttpTransport*>(module.resolve(kCreateHttpTransportSymbol));
    if (!create)
        throw std::runtime_error("the HTTP module cannot be loaded: " + module.errorString().toStdString());
    return std::unique_ptr<Transport>(create());
}

}  // namespace orvelle::reporting
