#include "notifications.h"

#include "core/diagnostics/logger.h"
#include "core/l10n/catalogue.h"
#include "platform/notification_service.h"
#include "platform/runtime/service_registry.h"
#include "core/settings/settings.h"

#include <QCoreApplication>

namespace orvelle::notifications {
namespace {

// The notifications' texts as the code shows them in English; their German and Spanish live in
// the catalogue orvelle_notifications, which only a run that notifies loads.
constexpr const char* kCreateLinkTitle = QT_TRANSLATE_NOOP("Notifications", "Web link created");
constexpr const char* kCreateLinkBody = QT_TRANSLATE_NOOP("Notifications", "Link copied to clipboard");
constexpr const char* kCreateLinksTitle = QT_TRANSLATE_NOOP("Notifications", "Web links created");
// One wording for every count ("Link(s)"), as the notification has always read: no plural forms.
constexpr const char* kCreateLinksBody = QT_TRANSLATE_NOOP("Notifications", "%1 Links copied to clipboard.");
constexpr const char* kCreateLinksFailures = QT_TRANSLATE_NOOP("Notifications", "%1 Link(s) failed.");
constexpr const char* kOpenLinkTitle = QT_TRANSLATE_NOOP("Notifications", "Success");
constexpr const char* kOpenLinkBody = QT_TRANSLATE_NOOP("Notifications", "Remote link opened");
constexpr const char* kFailedOpenTitle = QT_TRANSLATE_NOOP("Notifications", "Ups something went wrong");
constexpr const char* kFailedOpenBody = QT_TRANSLATE_NOOP("Notifications", "Failed to open remote link");
constexpr const char* kFailedCreateBody = QT_TRANSLATE_NOOP("Notifications", "The link could not be created");
constexpr const char* kFailedCopyTitle = QT_TRANSLATE_NOOP("Notifications", "Web link not copied");
constexpr const char* kFailedCopyBody = QT_TRANSLATE_NOOP(
    "Notifications",
    "Link created but not copied to clipboard. Click to copy it from the last created links in Orvelle");
constexpr const char* kFailedCopyLinksTitle = QT_TRANSLATE_NOOP("Notifications", "Web links not copied");
constexpr const char* kFailedCopyLinksBody =
    QT_TRANSLATE_NOOP("Notifications", "%1 Links created but not copied to clipboard.");
constexpr const char* kDownloadFolderTitle = QT_TRANSLATE_NOOP("Notifications", "Download folder detected");
constexpr const char* kDownloadFolderBody = QT_TRANSLATE_NOOP(
    "Notifications", "Links to files in download folder cannot be opened directly for security reasons");
constexpr const char* kExecutableTitle = QT_TRANSLATE_NOOP("Notifications", "Executable file detected");
constexpr const char* kExecutableBody = QT_TRANSLATE_NOOP(
    "Notifications", "%1 cannot be opened directly. Click to change this behavior in the Orvelle settings");

// Every "%1", not only the first: QString::arg would also read "%10" as a placeholder.
QString substitute(QString text, const QString& value)
{
    return text.replace(QStringLiteral("%1"), value);
}

}  // namespace

NotificationCentre::NotificationCentre(ServiceSource service) : service_(std::move(service)) {}

NotificationCentre::~NotificationCentre() = default;

// The text in the language of the moment; title and body each ask anew.
QString NotificationCentre::localized(const char* source)
{
    texts_.use();
    return QCoreApplication::translate("Notifications", source);
}

// A several-links body: its sentence with the count of links, and the paths that got none.
QString NotificationCentre::severalLinksBody(const char* sentence, int linkCount, int failedCount)
{
    QString body = substitute(localized(sentence), QString::number(linkCount));
    if (failedCount > 0)
        body += QLatin1Char(' ') + substitute(localized(kCreateLinksFailures), QString::number(failedCount));
    return body;
}

void NotificationCentre::onNotificationClicked(const std::optional<QString>& payload)
{
    if (payload && callback_)
        callback_(NotificationEvent{*payload});
}

QString shortenedFileName(const QString& fileName)
{
    // Counted in characters, not UTF-16 units, so that no emoji is cut in half.
    const QList<uint> characters = fileName.toUcs4();
    if (characters.size() <= kMaxShownFileNameLength)
        return fileName;
    const QList<uint> last = characters.last(kMaxShownFileNameLength);
    return QStringLiteral("...") + QString::fromUcs4(reinterpret_cast<const char32_t*>(last.constData()), last.size());
}

QCoro::Task<> NotificationCentre::initNotifications()
{
    co_await service_()->initialize([this](const std::optional<QString>& payload) { onNotificationClicked(payload); });
}

QCoro::Task<> NotificationCentre::registerNotificationCallback(NotificationCallback callback)
{
    const platform::NotificationLaunch launch = co_await service_()->launchDetails();
    if (launch.launchedByClick && launch.payload && !launchClickDelivered_) {
        launchClickDelivered_ = true;
        callback(NotificationEvent{*launch.payload});
    }
    callback_ = std::move(callback);
}

QCoro::Task<> NotificationCentre::showNotification(QString title, QString body, std::optional<QString> payload)
{
    std::optional<QString> unavailable;
    try {
        co_await postNotification(std::move(title), std::move(body), std::move(payload));
    } catch (const platform::NotificationServiceUnavailable& error) {
        unavailable = QString::fromUtf8(error.what());
    }
    if (unavailable)
        logWarning(QStringLiteral("Notification not shown, no notification service: ") + *unavailable);
}

QCoro::Task<> NotificationCentre::postNotification(QString title, QString body, std::optional<QString> payload)
{
    // Taken before the first wait, so that notifications started back to back differ.
    const int id = nextId_++;
    co_await service_()->show(id, std::move(title), std::move(body), std::move(payload));
}

void prepareForHeadlessRun()
{
    if (auto service = platform::ServiceRegistry::instance().find<platform::NotificationService>())
        service->prepareForShortRun();
}

void prepareForWindowRun()
{
    if (auto service = platform::ServiceRegistry::instance().find<platform::NotificationService>())
        service->dropShortRunPreparation();
}

QCoro::Task<> NotificationCentre::showSuccessCreateLinkToast()
{
    if (!settings::getShowNotificationOnCreate())
        co_return;
    co_await showNotification(localized(kCreateLinkTitle), localized(kCreateLinkBody));
}

QCoro::Task<> NotificationCentre::showSuccessCreateLinksToast(int copiedCount, int failedCount)
{
    co_await showNotification(localized(kCreateLinksTitle),
                              severalLinksBody(kCreateLinksBody, copiedCount, failedCount));
}

QCoro::Task<> NotificationCentre::showSuccessOpenLinkToast()
{
    if (!settings::getShowNotificationOnOpen())
        co_return;
    co_await showNotification(localized(kOpenLinkTitle), localized(kOpenLinkBody));
}

QCoro::Task<> NotificationCentre::showFailedOpenLinkToast()
{
    co_await showNotification(localized(kFailedOpenTitle), localized(kFailedOpenBody));
}

QCoro::Task<> NotificationCentre::showFailedCreateLinkToast()
{
    co_await showNotification(localized(kFailedOpenTitle), localized(kFailedCreateBody));
}

// Unlike the success it stands in for, shown whatever the settings say: the user expects the
// link on the clipboard and has to learn that it is not there.
QCoro::Task<> NotificationCentre::showFailedCopyLinkToast()
{
    co_await showNotification(localized(kFailedCopyTitle), localized(kFailedCopyBody),
                              QString::fromLatin1(kNavigateCreatedLinksPayload));
}

QCoro::Task<> NotificationCentre::showFailedCopyLinksToast(int createdCount, int failedCount)
{
    co_await showNotification(localized(kFailedCopyLinksTitle),
                              severalLinksBody(kFailedCopyLinksBody, createdCount, failedCount));
}

QCoro::Task<> NotificationCentre::showForceOverwriteOpenInAppToast()
{
    co_await showNotification(localized(kDownloadFolderTitle), localized(kDownloadFolderBody));
}

QCoro::Task<> NotificationCentre::showExecutableFileExtensionOpenInAppToast(QString fileName)
{
    co_await showNotification(localized(kExecutableTitle),
                               substitute(localized(kExecutableBody), shortenedFileName(fileName)),
                               QString::fromLatin1(kNavigateSettingsPayload));
}


}  // namespace orvelle::notifications
