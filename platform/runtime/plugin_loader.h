#pragma once

#include <QObject>
#include <QString>

namespace orvelle::platform {

// The parts a run loads only when it needs them (the window, the portal's D-Bus services, the
// HTTP stack of error reports, ...) are Qt plug-ins of ours, all in one folder: "plugins" beside
// the platform's library, in the build tree as in an installed one (lib/orvelle/plugins), so
// that they are found wherever the program lies.
QString pluginFolder();

// The file of the plug-in `name` in pluginFolder(): lib<name>.so.
QString pluginFile(const QString& name);

// The plug-in `name`'s implementation of Interface (declared with Q_DECLARE_INTERFACE). It is
// loaded the first time and stays loaded for the rest of the process, and so does what it
// returns. Null where the plug-in is not there, cannot be loaded or implements something else;
// the reason then goes to *error, or to the platform's warnings when error is null.
template <class Interface>
Interface* loadPlugin(const QString& name, QString* error = nullptr);

// What loadPlugin does, for the interface with the given id.
void* loadPluginInterface(const QString& name, const char* interfaceId, QString* error);

template <class Interface>
Interface* loadPlugin(const QString& name, QString* error)
{
    // As qobject_cast does for an interface: the plug-in's object answers for the id.
    return static_cast<Interface*>(loadPluginInterface(name, qobject_interface_iid<Interface*>(), error));
}

}  // namespace orvelle::platform
