#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace orvelle {

// What a click on one of our notifications delivers.
struct NotificationEvent {
    QString payload;
};

namespace notifications {

// The payload of the blocked-extension notification: a click on it opens the settings.
inline constexpr const char* kNavigateSettingsPayload = "action=navigateSettings";
// The payload of the notification of a link that did not reach the clipboard: a click on it
// opens the last created links, where it can be copied.
inline constexpr const char* kNavigateCreatedLinksPayload = "action=navigateCreatedLinks";

// File names longer than this are shown as "..." and their last this many characters.
inline constexpr int kMaxShownFileNameLength = 20;

using NotificationCallback = std::function<void(const NotificationEvent&)>;

// Starts the notification service and routes its clicks to the registered callback. Once per
// process, before any headless work; a failure reaches the caller.
QCoro::Task<> initNotifications();

// A headless run: lets the notification service get ready while the run's work goes on.
void prepareForHeadlessRun();
// A run that shows its window: what was got ready for a headless one is let go.
void prepareForWindowRun();

// Installs the callback that receives clicks with a payload; a click that launched this
// process is handed to it at once (the first time only). Replaces an earlier callback.
QCoro::Task<> registerNotificationCallback(NotificationCallback callback);

// Posts with the next identifier. A desktop without a notification service gets a log line
// instead; every other failure of the service reaches the caller.
QCoro::Task<> showNotification(QString title, QString body, std::optional<QString> payload = std::nullopt);
QCoro::Task<> postNotification(QString title, QString body, std::optional<QString> payload);

QCoro::Task<> showSuccessCreateLinkToast();
QCoro::Task<> showSuccessCreateLinksToast(int copiedCount, int failedCount);
QCoro::Task<> showSuccessOpenLinkToast();
QCoro::Task<> showFailedOpenLinkToast();
QCoro::Task<> showForceOverwriteOpenInAppToast();
// Tells the user that no link was made, so nothing was copied.
QCoro::Task<> showFailedCreateLinkToast();
// Tells the user that the link was made and kept but is not on the clipboard.
QCoro::Task<> showFailedCopyLinkToast();
// The same for several links; those are not kept, so the notification leads nowhere.
QCoro::Task<> showFailedCopyLinksToast(int createdCount, int failedCount);
QCoro::Task<> showExecutableFileExtensionOpenInAppToast(QString fileName);

// The file name as the blocked-extension notification shows it.
QString shortenedFileName(const QString& fileName);

}  // namespace notifications
}  // namespace orvelle
