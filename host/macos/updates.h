#pragma once

namespace orvelle::host::macos {

// Starts the update framework with automatic checks and downloads switched on. Its own schedule
// makes the one check due at launch (when it has never looked, or its last look plus the check
// interval lies before now) and the later ones; nothing else asks for a check. The feed address
// and interval come from Info.plist. Without an updater nothing happens.
void startUpdates();

}  // namespace orvelle::host::macos
