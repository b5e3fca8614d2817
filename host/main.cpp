#include "main.h"
#include "platform/runtime/generated_plugin_registrant.h"
#include "platform/runtime/plugin_registry.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

int main(int argc, char* argv[])
{
#if defined(Q_OS_LINUX)
    // Most runs are headless; without a display server they still have their work to do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvelle"));
    QApplication::setDesktopFileName(QStringLiteral("orvelle"));

    orvelle::platform::RegisterGeneratedPlugins(orvelle::platform::PluginRegistry::instance());

    const QStringList arguments = QApplication::arguments();
    QTimer::singleShot(0, &application, [arguments] { orvelle::main(arguments); });
    return QApplication::exec();
}
