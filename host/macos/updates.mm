#import "updates.h"

#import <Sparkle/Sparkle.h>

namespace orvelle::host::macos {

void startUpdates()
{
    // One controller for the life of the application. It is started only once automatic checks
    // are on: started before, it would schedule by the old setting and the switch would schedule
    // again, and an explicit check besides would make a second one.
    static SPUStandardUpdaterController* controller =
        [[SPUStandardUpdaterController alloc] initWithStartingUpdater:NO updaterDelegate:nil userDriverDelegate:nil];
    SPUUpdater* updater = controller.updater;
    if (!updater)
        return;
    updater.automaticallyChecksForUpdates = YES;
    updater.automaticallyDownloadsUpdates = YES;
    [controller startUpdater];
}

}  // namespace orvelle::host::macos
