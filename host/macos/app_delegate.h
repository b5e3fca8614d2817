#pragma once

// The application delegate of the Mac host: documents, file URLs and web links the system hands
// to the application go to the core through the hand-over; the Services provider and the update
// framework are set up at launch. Objective-C++, built on Apple platforms alone.
//
// Qt's own application delegate wraps this one: it calls ours from its launch notifications and
// its document handling and does its own part after, and it asks ours first for a user activity,
// taking over when ours answers NO. What ours does not handle thus goes on to Qt's.

#import <AppKit/AppKit.h>

namespace orvelle::platform {
class HandOver;
}

@interface OrvelleAppDelegate : NSObject <NSApplicationDelegate>
// Where hand-overs go; nil until the host has set it. Not owned: the host keeps it for the life of
// the process.
@property(nonatomic, assign) orvelle::platform::HandOver* handOver;
@end
