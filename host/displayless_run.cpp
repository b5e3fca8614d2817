#include "displayless_run.h"

#include "core/app/main.h"
#include "core/app/parser.h"
#include "core/app/start_up.h"
#include "platform/handover.h"
#include "platform/linux/notifications/notification_keeper.h"
#include "platform/linux/window/startup_feedback.h"
#include "platform/runtime/display_choice.h"
#include "platform/runtime/platform_services.h"
#include "platform/runtime/service_registry.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvelle::host {

bool runsWithoutDisplay(const QStringList& commandLine, bool startedOverWithWindow)
{
    if (startedOverWithWindow || commandLine.isEmpty())
        return false;
    const platform::NotificationLaunchArgument launch = platform::takeNotificationLaunchArgument(commandLine);
    if (launch.payload)
        return false;
    return parser::headlessWork(launch.arguments.mid(1)).any();
}

int runWithoutDisplay(int argc, char* argv[], StartUp& startUp)
{
    const QString startupId = platform::startupIdFromEnvironment();
    platform::preferPlainEventDispatcher();
    QCoreApplication application(argc, argv);
    startUp.applicationBuilt();

    auto& registry = platform::ServiceRegistry::instance();
    platform::registerPlatformServices(registry);
    platform::registerDisplaylessServices(registry, [] { orvelle::startOverWithWindow(); });
    // Nothing hands this run anything later, but the core asks for the start files.
    registry.set<platform::HandOver>(std::make_shared<platform::HandOver>());

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    QTimer::singleShot(0, &application, [arguments, &startUp] { orvelle::main(arguments, startUp); });
    const int status = QCoreApplication::exec();
    // No window of ours ends the launcher's busy cursor; the run does, as it ends.
    platform::endStartupFeedbackOnDisplay(startupId);
    registry.clear();
    return status;
}

}  // namespace orvelle::host
