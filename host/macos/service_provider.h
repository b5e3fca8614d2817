#pragma once

#import <Foundation/Foundation.h>

// The Services menu entry "runService": the selected files and folders are opened with this very
// application, so that they reach the core by the road of any document. No state.
@interface OrvelleServiceProvider : NSObject
- (void)runService:(NSPasteboard*)pasteboard userData:(NSString*)userData error:(NSString**)error;
@end
