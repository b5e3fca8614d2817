#include "toast.h"

#include "diagnostics/logger.h"
#include "platform/notification_service.h"
#include "platform/runtime/plugin_registry.h"
#include "settings/settings.h"

#include <QLocale>

namespace orvelle::toast {
namespace {

// Each text keeps its three languages side by side so that a missing translation shows.
constexpr ToastText kCreateLinkTitle{"Web link created", "Web-Link erstellt", "Enlace web creado"};
constexpr ToastText kCreateLinkBody{"Link copied to clipboard", "Link in die Zwischenablage kopiert",
                                    "Enlace copiado en el portapapeles"};
constexpr ToastText kCreateLinksTitle{"Web links created", "Web-Links erstellt", "Enlaces web creados"};
constexpr ToastText kCreateLinksBody{"%1 Links copied to clipboard.", "%1 Links in die Zwischenablage kopiert.",
                                     "%1 Enlaces copiados en el portapapeles."};
constexpr ToastText kCreateLinksFailures{"%1 Link(s) failed.", "%1 Link(s) fehlgeschlagen.",
                                         "%1 enlace(s) fallido(s)."};
constexpr ToastText kOpenLinkTitle{"Success", "Erfolg", "Éxito"};
constexpr ToastText kOpenLinkBody{"Remote link opened", "Link wurde geöffnet", "Enlace remoto abierto"};
constexpr ToastText kFailedOpenTitle{"Ups something went wrong", "Ups da ist etwas schief gelaufen",
                                     "Ups algo salió mal"};
constexpr ToastText kFailedOpenBody{"Failed to open remote link", "Link konnte nicht geöffnet werden",
                                    "Error al abrir el enlace remoto"};
constexpr ToastText kFailedCreateBody{"The link could not be created", "Der Link konnte nicht erstellt werden",
                                      "No se pudo crear el enlace"};
constexpr ToastText kDownloadFolderTitle{"Download folder detected", "Download Ordner erkannt",
                                         "Carpeta de descarga detectada"};
constexpr ToastText kDownloadFolderBody{
    "Links to files in download folder cannot be opened directly for security reasons",
    "Links zu Dateien im Download-Ordner können aus Sicherheitsgründen nicht direkt geöffnet werden",
    "Los enlaces a archivos de la carpeta de descargas no pueden abrirse directamente por motivos de seguridad"};
constexpr ToastText kExecutableTitle{"Executable file detected", "Ausführbare Datei erkannt",
                                     "Archivo ejecutable detectado"};
constexpr ToastText kExecutableBody{
    "%1 cannot be opened directly. Click to change this behavior in the Orvelle settings",
    "%1 kann nicht direkt geöffnet werden. Klicken sie um die Orvelle Einstellungen zu ändern",
    "%1 no se puede abrir directamente. Haga clic para cambiar la configuración de Orvelle"};

// Identifiers only need to differ within one process; nothing persists them.
int nextNotificationId = 0;
NotificationCallback notificationCallback;
// A launch click is one click: a second registration must not replay it.
bool launchClickDelivered = false;

std::shared_ptr<platform::NotificationService> notificationService()
{
    return platform::service<platform::NotificationService>();
}

// Every "%1", not only the first: QString::arg would also read "%10" as a placeholder.
QString substitute(QString text, const QString& value)
{
    return text.replace(QStringLiteral("%1"), value);
}

void onNotificationClicked(const std::optional<QString>& payload)
{
    if (!payload)
        return;
    if (notificationCallback)
        notificationCallback(NotificationEvent{*payload});
}

}  // namespace

QString localized(const ToastText& text)
{
    const QString code = settings::getLocale().languageCode;
    // QLocale maps deprecated codes to their current ones ("iw" reads as Hebrew); an empty
    // code would read as the system locale there, but here it simply means no language.
    const QLocale::Language language = code.isEmpty() ? QLocale::AnyLanguage : QLocale(code).language();
    switch (language) {
        case QLocale::German:
            return QString::fromUtf8(text.de);
        case QLocale::Spanish:
            return QString::fromUtf8(text.es);
        default:
            return QString::fromUtf8(text.en);
    }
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

QCoro::Task<> initToasts()
{
    co_await notificationService()->initialize(onNotificationClicked);
}

QCoro::Task<> registerNotificationCallback(NotificationCallback callback)
{
    const platform::NotificationLaunch launch = co_await notificationService()->launchDetails();
    if (launch.launchedByClick && launch.payload && !launchClickDelivered) {
        launchClickDelivered = true;
        callback(NotificationEvent{*launch.payload});
    }
    notificationCallback = std::move(callback);
}

QCoro::Task<> _showNotification(QString title, QString body, std::optional<QString> payload)
{
    std::optional<QString> unavailable;
    try {
        co_await _showNotificationOnMac(std::move(title), std::move(body), std::move(payload));
    } catch (const platform::NotificationServiceUnavailable& error) {
        unavailable = QString::fromUtf8(error.what());
    }
    if (unavailable)
        logWarning(QStringLiteral("Notification not shown, no notification service: ") + *unavailable);
}

QCoro::Task<> _showNotificationOnMac(QString title, QString body, std::optional<QString> payload)
{
    // Taken before the first wait, so that notifications started back to back differ.
    const int id = nextNotificationId++;
    co_await notificationService()->show(id, std::move(title), std::move(body), std::move(payload));
}

void prepareForHeadlessRun()
{
    if (auto service = platform::PluginRegistry::instance().find<platform::NotificationService>())
        service->prepareForShortRun();
}

void prepareForWindowRun()
{
    if (auto service = platform::PluginRegistry::instance().find<platform::NotificationService>())
        service->dropShortRunPreparation();
}

QCoro::Task<> showSuccessCreateLinkToast()
{
    if (!settings::getShowNotificationOnCreate())
        co_return;
    co_await _showNotification(localized(kCreateLinkTitle), localized(kCreateLinkBody));
}

QCoro::Task<> showSuccessCreateLinksToast(int copiedCount, int failedCount)
{
    QString body = substitute(localized(kCreateLinksBody), QString::number(copiedCount));
    if (failedCount > 0)
        body += QLatin1Char(' ') + substitute(localized(kCreateLinksFailures), QString::number(failedCount));
    co_await _showNotification(localized(kCreateLinksTitle), body);
}

QCoro::Task<> showSuccessOpenLinkToast()
{
    if (!settings::getShowNotificationOnOpen())
        co_return;
    co_await _showNotification(localized(kOpenLinkTitle), localized(kOpenLinkBody));
}

QCoro::Task<> showFailedOpenLinkToast()
{
    co_await _showNotification(localized(kFailedOpenTitle), localized(kFailedOpenBody));
}

QCoro::Task<> showFailedCreateLinkToast()
{
    co_await _showNotification(localized(kFailedOpenTitle), localized(kFailedCreateBody));
}

QCoro::Task<> showForceOverwriteOpenInAppToast()
{
    co_await _showNotification(localized(kDownloadFolderTitle), localized(kDownloadFolderBody));
}

QCoro::Task<> showExecutableFileExtensionOpenInAppToast(QString fileName)
{
    co_await _showNotification(localized(kExecutableTitle),
                               substitute(localized(kExecutableBody), shortenedFileName(fileName)),
                               QString::fromLatin1(kNavigateSettingsPayload));
}

void _resetForTests()
{
    nextNotificationId = 0;
    notificationCallback = nullptr;
    launchClickDelivered = false;
}

}  // namespace orvelle::toast
