#include "plugin_loader.h"

#include "platform/code_location.h"
#include "platform/diagnostics.h"

#include <QFileInfo>
#include <QPluginLoader>

namespace orvelle::platform {

QString pluginFolder()
{
    const std::optional<CodeLocation> self = locateCode(reinterpret_cast<const void*>(&pluginFolder));
    return self ? QFileInfo(self->image).absolutePath() + QStringLiteral("/plugins") : QString();
}

QString pluginFile(const QString& name)
{
    // CMake's name for a module on Linux and macOS alike.
    return pluginFolder() + QStringLiteral("/lib") + name + QStringLiteral(".so");
}

void* loadPluginInterface(const QString& name, const char* interfaceId, QString* error)
{
    QString reason;
    void* plugin = nullptr;
    // An absolute path that is there: Qt's loader then searches nowhere else, and needs no
    // application object yet.
    const QString file = pluginFile(name);
    if (!QFileInfo(file).isFile()) {
        reason = QStringLiteral("The plug-in %1 is missing: no %2").arg(name, file);
    } else {
        QPluginLoader loader(file);
        // Whatever a plug-in made may live as long as the process.
        loader.setLoadHints(QLibrary::PreventUnloadHint);
        if (QObject* root = loader.instance()) {
            plugin = root->qt_metacast(interfaceId);
            if (!plugin)
                reason = QStringLiteral("The plug-in %1 (%2) does not provide %3")
                             .arg(name, file, QString::fromLatin1(interfaceId));
        } else {
            reason = QStringLiteral("The plug-in %1 cannot be loaded: %2").arg(name, loader.errorString());
        }
    }
    if (!plugin) {
        if (error)
            *error = reason;
        else
            diagnostics::warn(reason);
    }
    return plugin;
}

}  // namespace orvelle::platform
