#pragma once

// The application delegate of the Mac host: documents, file URLs and web links the system hands
// to the application go to the main window's file channel; the Services provider and the update
// framework are set up at launch. Objective-C++, built on Apple platforms alone.

#import <AppKit/AppKit.h>

namespace orvelle::host {
class FileChannel;
}

@interface OrvelleAppDelegate : NSObject <NSApplicationDelegate>
// The channel part of the main window; nil until the host has made it. Not owned.
@property(nonatomic, assign) orvelle::host::FileChannel* files;
@end
