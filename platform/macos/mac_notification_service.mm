#include "mac_notification_service.h"

#include <QCoro/QCoroSignal>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QCoreApplication>

#import <Foundation/Foundation.h>
#import <UserNotifications/UserNotifications.h>

#include <memory>
#include <stdexcept>

namespace orvelle::platform {
class MacNotificationService;
}

static NSString* const kPayloadKey = @"payload";

// The framework calls its delegate on a thread of its own; everything is handed to the event loop.
@interface OrvelleNotificationDelegate : NSObject <UNUserNotificationCenterDelegate>
@property(nonatomic, assign) orvelle::platform::MacNotificationService* owner;
@end

namespace orvelle::platform {
namespace {

std::optional<QString> payloadOf(UNNotification* notification)
{
    id value = notification.request.content.userInfo[kPayloadKey];
    if (![value isKindOfClass:[NSString class]])
        return std::nullopt;
    return QString::fromNSString((NSString*)value);
}

// Completes a coroutine from a framework callback: the callback may come on any thread.
class Completion : public QObject {
    Q_OBJECT
public:
    void finish(QString error)
    {
        QMetaObject::invokeMethod(this, [this, error] { Q_EMIT finished(error); }, Qt::QueuedConnection);
    }
Q_SIGNALS:
    void finished(QString error);
};

}  // namespace

class MacNotificationService : public NotificationService {
public:
    MacNotificationService()
    {
        delegate_ = [[OrvelleNotificationDelegate alloc] init];
        delegate_.owner = this;
        // Set at once: a click that launched the process is reported as soon as a delegate exists.
        [UNUserNotificationCenter currentNotificationCenter].delegate = delegate_;
    }
    ~MacNotificationService() override { delegate_.owner = nullptr; }

    QCoro::Task<> initialize(ClickHandler onClick) override
    {
        onClick_ = std::move(onClick);
        Completion completion;
        Completion* done = &completion;
        UNAuthorizationOptions options = UNAuthorizationOptionAlert;
        [[UNUserNotificationCenter currentNotificationCenter]
            requestAuthorizationWithOptions:options
                          completionHandler:^(BOOL, NSError* error) {
                            done->finish(error ? QString::fromNSString(error.localizedDescription) : QString());
                          }];
        const auto error = co_await qCoro(&completion, &Completion::finished);
        // A refusal by the user is no failure of the application: its notifications just stay away.
        Q_UNUSED(error);
        [[UNUserNotificationCenter currentNotificationCenter] setNotificationCategories:[NSSet set]];
    }

    QCoro::Task<NotificationLaunch> launchDetails() override
    {
        launchQueried_ = true;
        NotificationLaunch launch;
        launch.launchedByClick = launchedByClick_;
        launch.payload = launchPayload_;
        co_return launch;
    }

    QCoro::Task<> show(int id, QString title, QString body, std::optional<QString> payload) override
    {
        UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
        content.title = title.toNSString();
        content.body = body.toNSString();
        if (payload)
            content.userInfo = @{kPayloadKey : payload->toNSString()};
        UNNotificationRequest* request =
            [UNNotificationRequest requestWithIdentifier:QString::number(id).toNSString() content:content trigger:nil];
        Completion completion;
        Completion* done = &completion;
        [[UNUserNotificationCenter currentNotificationCenter]
            addNotificationRequest:request
             withCompletionHandler:^(NSError* error) {
               done->finish(error ? QString::fromNSString(error.localizedDescription) : QString());
             }];
        const QString error = co_await qCoro(&completion, &Completion::finished);
        if (!error.isEmpty())
            throw std::runtime_error(("notification not accepted: " + error).toStdString());
    }

    // On the event loop.
    void clicked(std::optional<QString> payload)
    {
        // The framework reports the click that launched the process like any other, shortly
        // after start; until the shell has asked for it, a click is taken for that one.
        if (!launchQueried_ && !launchedByClick_) {
            launchedByClick_ = true;
            launchPayload_ = std::move(payload);
            return;
        }
        if (onClick_)
            onClick_(std::move(payload));
    }

private:
    OrvelleNotificationDelegate* delegate_ = nil;
    ClickHandler onClick_;
    bool launchQueried_ = false;
    bool launchedByClick_ = false;
    std::optional<QString> launchPayload_;
};

std::shared_ptr<NotificationService> makeMacNotificationService()
{
    return std::make_shared<MacNotificationService>();
}

}  // namespace orvelle::platform

@implementation OrvelleNotificationDelegate

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions))completionHandler
{
    completionHandler(UNNotificationPresentationOptionBanner | UNNotificationPresentationOptionList |
                      UNNotificationPresentationOptionSound | UNNotificationPresentationOptionBadge);
}

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler
{
    if ([response.actionIdentifier isEqualToString:UNNotificationDefaultActionIdentifier]) {
        const std::optional<QString> payload = orvelle::platform::payloadOf(response.notification);
        QPointer<QCoreApplication> application = QCoreApplication::instance();
        orvelle::platform::MacNotificationService* owner = self.owner;
        if (owner && application)
            QMetaObject::invokeMethod(application, [owner, payload] { owner->clicked(payload); }, Qt::QueuedConnection);
    }
    completionHandler();
}

@end

#include "mac_notification_service.moc"
