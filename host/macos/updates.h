#pragma once

namespace orvelle::host::macos {

// Switches the update framework's automatic checks and downloads on and, when the last check is
// older than the check interval (or there was none), looks for a new version in the background.
// The feed address and interval come from Info.plist. Without a shared updater nothing happens.
void startUpdates();

}  // namespace orvelle::host::macos
