#import "service_provider.h"

#import <AppKit/AppKit.h>

@implementation OrvelleServiceProvider

- (void)runService:(NSPasteboard*)pasteboard userData:(NSString*)userData error:(NSString**)error
{
    // Every failure ends the request quietly: nothing is opened, logged or put into error.
    NSArray* objects = [pasteboard readObjectsForClasses:@[ [NSURL class] ] options:nil];
    if (!objects)
        return;
    NSMutableArray<NSURL*>* urls = [NSMutableArray arrayWithCapacity:objects.count];
    for (id object in objects) {
        if (![object isKindOfClass:[NSURL class]])
            return;
        // "." and ".." resolved, in the pasteboard's order.
        [urls addObject:[(NSURL*)object URLByStandardizingPath]];
    }
    NSString* bundleIdentifier = NSBundle.mainBundle.bundleIdentifier;
    if (!bundleIdentifier)
        return;
    NSURL* application = [NSWorkspace.sharedWorkspace URLForApplicationWithBundleIdentifier:bundleIdentifier];
    if (!application)
        return;
    // Activated but hidden: the files arrive as documents to open, and no window comes forward.
    NSWorkspaceOpenConfiguration* configuration = [NSWorkspaceOpenConfiguration configuration];
    configuration.activates = YES;
    configuration.hides = YES;
    [NSWorkspace.sharedWorkspace openURLs:urls
                     withApplicationAtURL:application
                            configuration:configuration
                        completionHandler:nil];
}

@end
