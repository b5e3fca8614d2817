#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "core/l10n/catalogue.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvelle {

namespace platform {
class NotificationService;
}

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

// A headless run: lets the notification service get ready while the run's work goes on.
void prepareForHeadlessRun();
// A run that shows its window: what was got ready for a headless one is let go.
void prepareForWindowRun();

// Posts the core's notifications in the language of the moment and routes their clicks. One per
// core; what it keeps (the identifiers given out, the click callback, the texts loaded) goes with
// it.
class NotificationCentre {
public:
    // The service is asked for when first needed: a run that notifies nothing never reaches it.
    using ServiceSource = std::function<std::shared_ptr<platform::NotificationService>()>;
    explicit NotificationCentre(ServiceSource service);
    ~NotificationCentre();
    NotificationCentre(const NotificationCentre&) = delete;
    NotificationCentre& operator=(const NotificationCentre&) = delete;

    // Starts the notification service and routes its clicks to the registered callback. Once per
    // process, before any headless work; a failure reaches the caller.
    QCoro::Task<> initNotifications();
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

    // The texts of notifications and of the pickers a run without a window shows.
    l10n::NotificationTexts& texts() { return texts_; }

private:
    QString localized(const char* source);
    QString severalLinksBody(const char* sentence, int linkCount, int failedCount);
    void onNotificationClicked(const std::optional<QString>& payload);

    ServiceSource service_;
    l10n::NotificationTexts texts_;
    // Identifiers only need to differ within one process; nothing persists them.
    int nextId_ = 0;
    NotificationCallback callback_;
    // A launch click is one click: a second registration must not replay it.
    bool launchClickDelivered_ = false;
};

// The file name as the blocked-extension notification shows it.
QString shortenedFileName(const QString& fileName);

}  // namespace notifications
}  // namespace orvelle
