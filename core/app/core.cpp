#include "core.h"

#include "core/diagnostics/failure.h"
#include "core/drives/cloud_drive.h"
#include "parser.h"
#include "platform/notification_service.h"
#include "platform/runtime/service_registry.h"

#include <QtGlobal>

namespace orvelle {

namespace {

Core* running = nullptr;

}  // namespace

Core::Core() : Core(Options{}) {}

Core::Core(Options options)
    : options(std::move(options)),
      cloudDrives(this->options.cloudDrivePaths),
      notifications_([] { return platform::service<platform::NotificationService>(); }),
      handOvers_(
          requests_, [this](QStringList arguments) { return handleRequest(std::move(arguments)); },
          this->options.hostStartDelay),
      settings_(this->options.settings),
      reporting_(state, this->options.reporting)
{
    if (running)
        qFatal("A core is running already");
    running = this;
}

Core::~Core()
{
    running = nullptr;
}

namespace {

// What is not handed the core yet reaches the running one's parts here, and only here: the
// application state, the settings store and reporting (read from free functions and the failure
// guard's callbacks) and the cloud drives' operations by name (called by the link operations).
Core& runningCore()
{
    if (!running)
        qFatal("No core is running");
    return *running;
}

}  // namespace

AppState& appState()
{
    return runningCore().state;
}

settings::Store& settings::store()
{
    return runningCore().settings();
}

Reporting* failure::reporting()
{
    return running ? &running->reporting() : nullptr;
}

// The drives' operations by name reach the core's drives here, so that the drives know nothing of
// the core.
QCoro::Task<CloudDrivePathMap> cloud_drive::getCloudDrivePaths()
{
    return runningCore().cloudDrives.paths();
}

void cloud_drive::discoverAhead()
{
    runningCore().cloudDrives.discoverAhead();
}

}  // namespace orvelle
