#import "app_delegate.h"

#include "mac_host.h"

#import "service_provider.h"
#import "updates.h"

#include "opened_urls.h"
#include "platform/handover.h"

#include <QList>
#include <QStringList>
#include <QUrl>

namespace {

QStringList texts(NSArray<NSString*>* strings)
{
    QStringList list;
    for (NSString* string in strings) list.append(QString::fromNSString(string));
    return list;
}

QList<QUrl> qtUrls(NSArray<NSURL*>* urls)
{
    QList<QUrl> list;
    for (NSURL* url in urls) list.append(QUrl::fromNSURL(url));
    return list;
}

}  // namespace

@implementation OrvelleAppDelegate {
    OrvelleServiceProvider* _serviceProvider;
}

// Qt's delegate calls this first and then installs its own handling of URL events.
- (void)applicationWillFinishLaunching:(NSNotification*)notification
{
    orvelle::host::macos::startUpdates();
}

// Qt's delegate calls this first and then finishes its own launch (activation, the Window menu).
- (void)applicationDidFinishLaunching:(NSNotification*)notification
{
    _serviceProvider = [[OrvelleServiceProvider alloc] init];
    NSApp.servicesProvider = _serviceProvider;
    // The system reads the Services entries again, so that ours shows without a new login.
    NSUpdateDynamicServices();
}

- (BOOL)application:(NSApplication*)sender openFile:(NSString*)filename
{
    if (self.handOver)
        self.handOver->handOver(texts(@[ filename ]));
    return YES;
}

// Qt's delegate has posted its file-open events for these already and then calls this.
- (void)application:(NSApplication*)sender openFiles:(NSArray<NSString*>*)filenames
{
    if (self.handOver)
        self.handOver->handOver(texts(filenames));
    [sender replyToOpenOrPrint:NSApplicationDelegateReplySuccess];
}

// Qt's delegate has no handling of its own for this call: the system makes it instead of the
// document calls above, so what Qt would have done with the documents is done here afterwards.
- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls
{
    const QList<QUrl> opened = qtUrls(urls);
    // The documents' paths only: the links among the URLs reach the core as file-open events.
    if (self.handOver)
        self.handOver->handOver(orvelle::host::pathsToHandOver(opened));
    orvelle::host::passOnToApplication(opened);
}

// Answering NO leaves the activity to Qt's delegate, which handles web links itself.
- (BOOL)application:(NSApplication*)application
    continueUserActivity:(NSUserActivity*)userActivity
      restorationHandler:(void (^)(NSArray<id<NSUserActivityRestoring>>*))restorationHandler
{
    // A universal link opened in a browser: the core takes the whole link, as a clicked one.
    if (![userActivity.activityType isEqualToString:NSUserActivityTypeBrowsingWeb] || !userActivity.webpageURL ||
        !self.handOver)
        return NO;
    self.handOver->handOver(texts(@[ userActivity.webpageURL.absoluteString ]));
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

void setHandOver(platform::HandOver& handOver)
{
    appDelegate().handOver = &handOver;
}

}  // namespace orvelle::host::macos
