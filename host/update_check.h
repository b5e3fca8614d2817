#pragma once

#include <chrono>
#include <optional>

namespace orvelle::host {

using UpdateClock = std::chrono::system_clock;

// Whether the update framework looks for a new version in the background as the application
// launches: when it has never looked, or when its last look plus its check interval lies before
// now. Automatic checks stay on either way; this only decides the one at launch.
bool checksForUpdatesAtLaunch(std::optional<UpdateClock::time_point> lastCheck, std::chrono::seconds interval,
                              UpdateClock::time_point now);

}  // namespace orvelle::host
