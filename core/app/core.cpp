#include "core.h"

#include "parser.h"

#include <QtGlobal>

namespace orvelle {

namespace {

Core* running = nullptr;

}  // namespace

Core::Core() : Core(Options{}) {}

Core::Core(Options options)
    : options(std::move(options)),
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
