#include "core.h"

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
      notifications_([] { return platform::service<platform::NotificationService>(); }),
      handOvers_(
          requests_, [this](QStringList arguments) { return handleRequest(std::move(arguments)); },
          this->options.hostStartDelay)
{
    if (running)
        qFatal("A core is running already");
    cloudDrives.paths = this->options.cloudDrivePaths;
    running = this;
}

Core::~Core()
{
    running = nullptr;
}

Core& Core::current()
{
    if (!running)
        qFatal("No core is running");
    return *running;
}

AppState& appState()
{
    return Core::current().state;
}

}  // namespace orvelle
