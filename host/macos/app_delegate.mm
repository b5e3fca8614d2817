#import "app_delegate.h"

#include "mac_host.h"

#import "service_provider.h"
#import "updates.h"

#include "file_channel.h"

#include <QStringList>

namespace {

QStringList texts(NSArray<NSString*>* strings)
{
    QStringList list;
    for (NSString* string in strings) list.append(QString::fromNSString(string));
    return list;
}

}  // namespace

@implementation OrvelleAppDelegate {
    OrvelleServiceProvider* _serviceProvider;
}

- (void)applicationWillFinishLaunching:(NSNotification*)notification
{
    orvelle::host::macos::startUpdates();
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification
{
    _serviceProvider = [[OrvelleServiceProvider alloc] init];
    NSApp.servicesProvider = _serviceProvider;
    // The system reads the Services entries again, so that ours shows without a new login.
    NSUpdateDynamicServices();
}

- (BOOL)application:(NSApplication*)sender openFile:(NSString*)filename
{
    if (self.files)
        self.files->openFiles(texts(@[ filename ]));
    return YES;
}

- (void)application:(NSApplication*)sender openFiles:(NSArray<NSString*>*)filenames
{
    if (filenames.count > 0 && self.files)
        self.files->openFiles(texts(filenames));
    [sender replyToOpenOrPrint:NSApplicationDelegateReplySuccess];
}

- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls
{
    if (urls.count == 0 || !self.files)
        return;
    // The core takes paths: a file URL's path component, its percent escapes decoded ("%20" is a
    // blank). NSURL.path decodes them already.
    NSMutableArray<NSString*>* paths = [NSMutableArray arrayWithCapacity:urls.count];
    for (NSURL* url in urls) {
        NSString* path = url.path;
        [paths addObject:path ? path : @""];
    }
    self.files->openFiles(texts(paths));
}

- (BOOL)application:(NSApplication*)application
    continueUserActivity:(NSUserActivity*)userActivity
      restorationHandler:(void (^)(NSArray<id<NSUserActivityRestoring>>*))restorationHandler
{
    // A universal link opened in a browser: the core takes the whole link, as a clicked one.
    if (![userActivity.activityType isEqualToString:NSUserActivityTypeBrowsingWeb] || !userActivity.webpageURL ||
        !self.files)
        return NO;
    self.files->openFiles(texts(@[ userActivity.webpageURL.absoluteString ]));
    return YES;
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender
{
    return YES;
}

@end

namespace orvelle::host::macos {

namespace {

OrvelleAppDelegate* appDelegate()
{
    // Lives as long as the process; NSApplication holds its delegate weakly.
    static OrvelleAppDelegate* delegate = [[OrvelleAppDelegate alloc] init];
    return delegate;
}

}  // namespace

void installAppDelegate()
{
    [NSApplication sharedApplication].delegate = appDelegate();
}

void setFileChannel(FileChannel& files)
{
    appDelegate().files = &files;
}

}  // namespace orvelle::host::macos
