#include "main.h"
#include "platform/runtime/generated_plugin_registrant.h"
#include "platform/runtime/plugin_registry.h"

#if defined(Q_OS_LINUX)
#include "platform/linux/notification_keeper.h"
#endif

#include <QApplication>
#include <QTimer>

#include <cstdlib>

int main(int argc, char* argv[])
{
#if defined(Q_OS_LINUX)
    // A finished run leaves its notification with a copy of this program in keeper mode.
    if (orvelle::platform::isNotificationKeeperInvocation(argc, argv))
        return orvelle::platform::runNotificationKeeper(argc, argv);
    // Most runs are headless; without a display server they still have their work to do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvelle"));
    QApplication::setDesktopFileName(QStringLiteral("orvelle"));

    orvelle::platform::RegisterGeneratedPlugins(orvelle::platform::PluginRegistry::instance());

    QStringList arguments = QApplication::arguments();
#if defined(Q_OS_LINUX)
    arguments = orvelle::platform::takeNotificationLaunchArgument(std::move(arguments));
#endif
    QTimer::singleShot(0, &application, [arguments] { orvelle::main(arguments); });
    return QApplication::exec();
}
