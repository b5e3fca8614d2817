#import "updates.h"

#import <Sparkle/Sparkle.h>

#include "update_check.h"

#include <chrono>
#include <optional>

namespace orvelle::host::macos {

namespace {

UpdateClock::time_point timePoint(NSDate* date)
{
    const auto seconds = std::chrono::duration<double>(date.timeIntervalSince1970);
    return UpdateClock::time_point(std::chrono::duration_cast<UpdateClock::duration>(seconds));
}

}  // namespace

void startUpdates()
{
    // One controller for the life of the application; it starts the shared updater.
    static SPUStandardUpdaterController* controller =
        [[SPUStandardUpdaterController alloc] initWithStartingUpdater:YES updaterDelegate:nil userDriverDelegate:nil];
    SPUUpdater* updater = controller.updater;
    if (!updater)
        return;
    updater.automaticallyChecksForUpdates = YES;
    updater.automaticallyDownloadsUpdates = YES;
    NSDate* last = updater.lastUpdateCheckDate;
    const std::optional<UpdateClock::time_point> lastCheck =
        last ? std::optional<UpdateClock::time_point>(timePoint(last)) : std::nullopt;
    const auto interval = std::chrono::seconds(static_cast<long long>(updater.updateCheckInterval));
    if (checksForUpdatesAtLaunch(lastCheck, interval, UpdateClock::now()))
        [updater checkForUpdatesInBackground];
}

}  // namespace orvelle::host::macos
