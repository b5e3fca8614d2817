#pragma once

namespace orvelle::platform {

// Before the application object: lets Qt try the session's display servers and fall back to the
// offscreen platform, so that a run that cannot reach a display still does its work instead of
// aborting. Most runs are headless. A platform the user chose is left alone.
void preferReachableDisplay();

}  // namespace orvelle::platform
