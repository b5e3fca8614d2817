#pragma once

// What the portable entry calls of the Mac host; implemented in Objective-C++, Apple only.

namespace orvelle::host {
class FileChannel;
}

namespace orvelle::host::macos {

// Makes our application delegate the application's before the application object exists: Qt
// installs its own then and hands on to ours what it does not handle itself (documents, links,
// user activities after its own file-open events). Hand-overs that arrive before `files` is set
// are kept by nobody, so call setFileChannel before the event loop runs.
void installAppDelegate();
void setFileChannel(FileChannel& files);

}  // namespace orvelle::host::macos
