#include "transport.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <stdexcept>

namespace orvelle::reporting {

std::unique_ptr<Transport> loadHttpTransport()
{
    // Beside the library this code is in, wherever that was installed.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&loadHttpTransport), &self) == 0 || !self.dli_fname)
        throw std::runtime_error("cannot tell where the application's libraries are");
    const QString folder = QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath();
    QLibrary module(folder + QStringLiteral("/OrvelleHttpTransport"));
    // Never unloaded: replies and their callbacks may outlive any one transport.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    auto* create = reinterpret_cast<OrvelleCreateHttpTransport*>(module.resolve(kCreateHttpTransportSymbol));
    if (!create)
        throw std::runtime_error("the HTTP module cannot be loaded: " + module.errorString().toStdString());
    return std::unique_ptr<Transport>(create());
}

}  // namespace orvelle::reporting
