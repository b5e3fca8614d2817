#pragma once

// What the portable entry calls of the Mac host; implemented in Objective-C++, Apple only.

namespace orvelle::platform {
class HandOver;
}

namespace orvelle::host::macos {

// Makes our application delegate the application's before the application object exists: Qt
// installs its own then and hands on to ours what it does not handle itself (documents, links,
// user activities after its own file-open events). Hand-overs that arrive before the hand-over is
// set are kept by nobody, so call setHandOver before the event loop runs.
void installAppDelegate();
void setHandOver(platform::HandOver& handOver);

}  // namespace orvelle::host::macos
