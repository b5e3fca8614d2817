#include "fakes/fake_notification_service.h"
#include "core/diagnostics/logger.h"
#include "core/settings/settings.h"
#include "core/notifications/notifications.h"
#include "core/l10n/catalogue.h"
#include "await_failure.h"
#include "test_environment.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QSettings>

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <set>

namespace orvelle {
namespace {

using platform::testing::FakeNotificationService;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

class ToastTest : public testing::TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        service_ = std::make_shared<FakeNotificationService>();
        platform::ServiceRegistry::instance().set<platform::NotificationService>(service_);
    }

    // The system's locale is whatever the test last set.
    Core::Options sessionOptions() const override
    {
        Core::Options options;
        options.settings.systemLocaleName = [this] { return systemLocale_; };
        return options;
    }

    static void useLanguage(const char* language)
    {
        settings::setString(settings::kLocaleLanguage, QString::fromUtf8(language));
    }

    const FakeNotificationService::Shown& onlyShown() const
    {
        EXPECT_EQ(service_->shown.size(), 1);
        return service_->shown.constLast();
    }

    std::shared_ptr<FakeNotificationService> service_;
    QString systemLocale_ = QStringLiteral("en_US");
};

// Each notification as the caller starts it, with its texts in English, German and Spanish.
struct TextCase {
    const char* name;
    std::function<QCoro::Task<>(notifications::NotificationCentre&)> show;
    const char* title[3];
    const char* body[3];
    const char* payload;  // what a click delivers; none for a notification that leads nowhere
};

const TextCase kTextCases[] = {
    {"one link created",
     [](notifications::NotificationCentre& centre) { return centre.showSuccessCreateLinkToast(); },
     {"Web link created", "Web-Link erstellt", "Enlace web creado"},
     {"Link copied to clipboard", "Link in die Zwischenablage kopiert", "Enlace copiado en el portapapeles"},
     nullptr},
    {"several links created",
     [](notifications::NotificationCentre& centre) { return centre.showSuccessCreateLinksToast(3, 0); },
     {"Web links created", "Web-Links erstellt", "Enlaces web creados"},
     {"3 Links copied to clipboard.", "3 Links in die Zwischenablage kopiert.",
      "3 Enlaces copiados en el portapapeles."},
     nullptr},
    {"link opened",
     [](notifications::NotificationCentre& centre) { return centre.showSuccessOpenLinkToast(); },
     {"Success", "Erfolg", "Éxito"},
     {"Remote link opened", "Link wurde geöffnet", "Enlace remoto abierto"},
     nullptr},
    {"link not copied",
     [](notifications::NotificationCentre& centre) { return centre.showFailedCopyLinkToast(); },
     {"Web link not copied", "Web-Link nicht kopiert", "Enlace web no copiado"},
     {"Link created but not copied to clipboard. Click to copy it from the last created links in Orvelle",
      "Link erstellt, aber nicht in die Zwischenablage kopiert. Klicken Sie, um ihn aus den zuletzt erstellten "
      "Links in Orvelle zu kopieren",
      "Enlace creado, pero no copiado en el portapapeles. Haga clic para copiarlo desde los últimos enlaces "
      "creados en Orvelle"},
     "action=navigateCreatedLinks"},
    {"several links not copied",
     [](notifications::NotificationCentre& centre) { return centre.showFailedCopyLinksToast(3, 2); },
     {"Web links not copied", "Web-Links nicht kopiert", "Enlaces web no copiados"},
     {"3 Links created but not copied to clipboard. 2 Link(s) failed.",
      "3 Links erstellt, aber nicht in die Zwischenablage kopiert. 2 Link(s) fehlgeschlagen.",
      "3 Enlaces creados, pero no copiados en el portapapeles. 2 enlace(s) fallido(s)."},
     nullptr},
    {"opening failed",
     [](notifications::NotificationCentre& centre) { return centre.showFailedOpenLinkToast(); },
     {"Ups something went wrong", "Ups da ist etwas schief gelaufen", "Ups algo salió mal"},
     {"Failed to open remote link", "Link konnte nicht geöffnet werden", "Error al abrir el enlace remoto"},
     nullptr},
    {"download folder protection",
     [](notifications::NotificationCentre& centre) { return centre.showForceOverwriteOpenInAppToast(); },
     {"Download folder detected", "Download Ordner erkannt", "Carpeta de descarga detectada"},
     {"Links to files in download folder cannot be opened directly for security reasons",
      "Links zu Dateien im Download-Ordner können aus Sicherheitsgründen nicht direkt geöffnet werden",
      "Los enlaces a archivos de la carpeta de descargas no pueden abrirse directamente por motivos de seguridad"},
     nullptr},
    {"blocked extension",
     [](notifications::NotificationCentre& centre) {
         return centre.showExecutableFileExtensionOpenInAppToast(QStringLiteral("setup.exe"));
     },
     {"Executable file detected", "Ausführbare Datei erkannt", "Archivo ejecutable detectado"},
     {"setup.exe cannot be opened directly. Click to change this behavior in the Orvelle settings",
      "setup.exe kann nicht direkt geöffnet werden. Klicken sie um die Orvelle Einstellungen zu ändern",
      "setup.exe no se puede abrir directamente. Haga clic para cambiar la configuración de Orvelle"},
     "action=navigateSettings"},
};

struct LanguageCase {
    const char* storedLanguage;  // nullptr: no override
    const char* systemLocale;
    int table;  // 0 English, 1 German, 2 Spanish
};

const LanguageCase kLanguageCases[] = {
    {nullptr, "en_US", 0}, {nullptr, "de_AT", 1}, {nullptr, "es_MX", 2}, {nullptr, "fr_FR", 0},
    {"es", "de_DE", 2},    {"de", "en_US", 1},    {"fr", "de_DE", 0},    {"iw", "de_DE", 0},
};

TEST_F(ToastTest, EveryNotificationSpeaksTheUsersLanguageAndEnglishToEveryoneElse)
{
    for (const LanguageCase& language : kLanguageCases) {
        systemLocale_ = QString::fromUtf8(language.systemLocale);
        if (language.storedLanguage)
            useLanguage(language.storedLanguage);
        else
            settings::prefs().remove(settings::kLocaleLanguage);
        for (const TextCase& text : kTextCases) {
            SCOPED_TRACE(std::string(text.name) + " with override " +
                         (language.storedLanguage ? language.storedLanguage : "none") + " on " + language.systemLocale);
            service_->shown.clear();
            QCoro::waitFor(text.show(session->notifications()));
            const auto& shown = onlyShown();
            EXPECT_EQ(shown.title, QString::fromUtf8(text.title[language.table]));
            EXPECT_EQ(shown.body, QString::fromUtf8(text.body[language.table]));
            EXPECT_EQ(shown.payload,
                      text.payload ? std::optional<QString>(QString::fromUtf8(text.payload)) : std::nullopt);
        }
    }
}

// A headless run that shows nothing must not pay for the texts: the catalogue loads with the first
// notification that is shown, in the language of that moment.
TEST_F(ToastTest, TheTextsLoadOnlyWhenANotificationIsShown)
{
    useLanguage("de");
    settings::setShowNotificationOnCreate(false);
    QCoro::waitFor(session->notifications().showSuccessCreateLinkToast());
    EXPECT_TRUE(service_->shown.isEmpty());
    EXPECT_EQ(session->notifications().texts().language(), QString());
    EXPECT_EQ(QCoreApplication::translate("Notifications", "Success"), QStringLiteral("Success"));

    QCoro::waitFor(session->notifications().showFailedOpenLinkToast());
    EXPECT_EQ(session->notifications().texts().language(), QStringLiteral("de"));
    EXPECT_EQ(onlyShown().title, QStringLiteral("Ups da ist etwas schief gelaufen"));

    // A later change of the stored language is read by the next notification.
    useLanguage("es");
    service_->shown.clear();
    QCoro::waitFor(session->notifications().showFailedOpenLinkToast());
    EXPECT_EQ(onlyShown().title, QStringLiteral("Ups algo salió mal"));
}

TEST_F(ToastTest, SuccessSettingsSilenceOnlyTheirOwnNotificationAndAreReadWhenShowing)
{
    settings::setShowNotificationOnCreate(false);
    QCoro::waitFor(session->notifications().showSuccessCreateLinkToast());
    EXPECT_TRUE(service_->shown.isEmpty());
    // Several paths are always confirmed.
    QCoro::waitFor(session->notifications().showSuccessCreateLinksToast(2, 0));
    EXPECT_EQ(service_->shown.size(), 1);
    QCoro::waitFor(session->notifications().showSuccessOpenLinkToast());
    EXPECT_EQ(service_->shown.size(), 2);

    settings::setShowNotificationOnOpen(false);
    QCoro::waitFor(session->notifications().showSuccessOpenLinkToast());
    QCoro::waitFor(session->notifications().showFailedOpenLinkToast());
    QCoro::waitFor(session->notifications().showForceOverwriteOpenInAppToast());
    QCoro::waitFor(session->notifications().showExecutableFileExtensionOpenInAppToast(QStringLiteral("a.sh")));
    EXPECT_EQ(service_->shown.size(), 5);

    // The store is read at every call, not at start-up.
    settings::setShowNotificationOnCreate(true);
    QCoro::waitFor(session->notifications().showSuccessCreateLinkToast());
    EXPECT_EQ(service_->shown.constLast().title, QStringLiteral("Web link created"));
}

TEST_F(ToastTest, AnUnreadableGatingSettingReachesTheCaller)
{
    writeFile(settings::prefs().fileName(), "[General]\nshowNotificationOnCreate=perhaps\n");
    // Read by a store opened after the file was written, as by a later run.
    restartSession(sessionOptions());
    EXPECT_TRUE(testing::throwsA<settings::SettingsTypeError>(session->notifications().showSuccessCreateLinkToast()));
    EXPECT_TRUE(service_->shown.isEmpty());
}

TEST_F(ToastTest, SeveralLinksBodyCountsCopiesAndAddsFailuresOnlyWhenThereAreAny)
{
    struct Case {
        const char* language;
        int copied;
        int failed;
        const char* body;
    };
    const Case cases[] = {
        {"en", 3, 0, "3 Links copied to clipboard."},
        {"en", 3, 2, "3 Links copied to clipboard. 2 Link(s) failed."},
        {"en", 0, 4, "0 Links copied to clipboard. 4 Link(s) failed."},
        {"en", 12, 10, "12 Links copied to clipboard. 10 Link(s) failed."},
        {"de", 3, 2, "3 Links in die Zwischenablage kopiert. 2 Link(s) fehlgeschlagen."},
        {"es", 3, 2, "3 Enlaces copiados en el portapapeles. 2 enlace(s) fallido(s)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        useLanguage(c.language);
        service_->shown.clear();
        QCoro::waitFor(session->notifications().showSuccessCreateLinksToast(c.copied, c.failed));
        EXPECT_EQ(onlyShown().body, QString::fromUtf8(c.body));
    }
}

TEST_F(ToastTest, LongFileNamesKeepTheirLastTwentyCharacters)
{
    struct Case {
        QString name;
        QString shown;
    };
    const Case cases[] = {
        {"abcdefghijklmnop.exe", "abcdefghijklmnop.exe"},           // exactly 20
        {"Xabcdefghijklmnop.exe", "...abcdefghijklmnop.exe"},       // 21
        {"a-rather-long-installer-name-v2.pkg", "...nstaller-name-v2.pkg"},
        {QString(), QString()},
        // Characters, not UTF-16 units: the emoji counts once and is never cut in half.
        {QStringLiteral("x😀bcdefghijklmnop.exe"), QStringLiteral("...😀bcdefghijklmnop.exe")},
        // The name is shown as it is, even where it looks like a placeholder.
        {"%1%2.exe", "%1%2.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        service_->shown.clear();
        QCoro::waitFor(session->notifications().showExecutableFileExtensionOpenInAppToast(c.name));
        EXPECT_EQ(onlyShown().body,
                  c.shown + QStringLiteral(" cannot be opened directly. Click to change this behavior in the Orvelle settings"));
    }
}

TEST_F(ToastTest, NotificationsOfOneProcessHaveDistinctIdentifiersAlsoWhenStartedBackToBack)
{
    // Started together, awaited afterwards: the identifier is taken before anything waits.
    auto first = session->notifications().showFailedOpenLinkToast();
    auto second = session->notifications().showSuccessCreateLinksToast(2, 1);
    auto third = session->notifications().showExecutableFileExtensionOpenInAppToast(QStringLiteral("run.bat"));
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(third));
    std::set<int> ids;
    for (const auto& shown : service_->shown)
        ids.insert(shown.id);
    EXPECT_EQ(service_->shown.size(), 3);
    EXPECT_EQ(ids.size(), 3u);
}

TEST_F(ToastTest, AMissingNotificationServiceIsLoggedAndDoesNotFailTheRequest)
{
    QCoro::waitFor(logger::initLogging());
    service_->unavailable = true;
    EXPECT_EQ(testing::awaitFailure(session->notifications().showFailedOpenLinkToast()), nullptr);
    ASSERT_TRUE(logger::flush(10s));
    EXPECT_THAT(readFile(logger::getLogFilePath()).toStdString(),
                HasSubstr("[W] Notification not shown, no notification service: "));

    // A service that is there and refuses is a failure of the caller's work.
    service_->unavailable = false;
    service_->failShow = true;
    EXPECT_TRUE(testing::throwsA<std::runtime_error>(session->notifications().showFailedOpenLinkToast()));
}

TEST_F(ToastTest, ClicksWithAPayloadReachTheRegisteredCallbackOnly)
{
    QCoro::waitFor(session->notifications().initNotifications());
    EXPECT_EQ(service_->initializeCount, 1);
    QCoro::waitFor(session->notifications().showExecutableFileExtensionOpenInAppToast(QStringLiteral("a.exe")));
    QCoro::waitFor(session->notifications().showFailedOpenLinkToast());
    const int blocked = service_->shown.at(0).id;
    const int failed = service_->shown.at(1).id;

    // Before registration the click has nowhere to go and is dropped, not kept for later.
    service_->click(blocked);
    QStringList received;
    QCoro::waitFor(session->notifications().registerNotificationCallback(
        [&](const NotificationEvent& event) { received.append(event.payload); }));
    EXPECT_TRUE(received.isEmpty());

    service_->click(failed);  // shown without payload
    service_->clickWithPayload(std::nullopt);
    EXPECT_TRUE(received.isEmpty());

    service_->click(blocked);
    EXPECT_EQ(received, QStringList{"action=navigateSettings"});

    // A later registration replaces the callback.
    QStringList replacement;
    QCoro::waitFor(session->notifications().registerNotificationCallback(
        [&](const NotificationEvent& event) { replacement.append(event.payload); }));
    service_->clickWithPayload(QStringLiteral("other"));
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(replacement, QStringList{"other"});
}

TEST_F(ToastTest, TheClickThatLaunchedTheProcessIsDeliveredOnceAtRegistration)
{
    service_->launch = {true, QStringLiteral("action=navigateSettings")};
    QCoro::waitFor(session->notifications().initNotifications());
    QStringList received;
    const auto record = [&](const NotificationEvent& event) { received.append(event.payload); };
    QCoro::waitFor(session->notifications().registerNotificationCallback(record));
    EXPECT_EQ(received, QStringList{"action=navigateSettings"});
    QCoro::waitFor(session->notifications().registerNotificationCallback(record));
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(service_->launchQueryCount, 2);
}

TEST_F(ToastTest, ALaunchWithoutClickOrWithoutPayloadDeliversNothing)
{
    const platform::NotificationLaunch launches[] = {{false, std::nullopt}, {true, std::nullopt}};
    for (const auto& launch : launches) {
        restartSession({});
        service_->launch = launch;
        int calls = 0;
        QCoro::waitFor(
            session->notifications().registerNotificationCallback([&](const NotificationEvent&) { ++calls; }));
        EXPECT_EQ(calls, 0);
    }
}

}  // namespace
}  // namespace orvelle
