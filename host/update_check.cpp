#include "update_check.h"

namespace orvelle::host {

bool checksForUpdatesAtLaunch(std::optional<UpdateClock::time_point> lastCheck, std::chrono::seconds interval,
                              UpdateClock::time_point now)
{
    if (!lastCheck)
        return true;
    return *lastCheck + interval < now;
}

}  // namespace orvelle::host
