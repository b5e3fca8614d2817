#include "ui/l10n/app_localizations.h"

#include "models/app_state.h"
#include "settings/settings.h"
#include "test_environment.h"

#include <QSettings>

#include <span>
#include <stdexcept>
#include <string>

namespace orvelle {
namespace {

using l10n::AppLocalizations;
using platform::OsFamily;

class AppLocalizationsTest : public testing::TestEnvironment {
protected:
    void TearDown() override
    {
        AppState::reset();
        testing::TestEnvironment::TearDown();
    }
};

using Text = QString (AppLocalizations::*)() const;

struct NamedText {
    const char* name;
    Text text;
};

const NamedText kNavigationTexts[] = {
    {"lastCreatedLinks", &AppLocalizations::lastCreatedLinks},
    {"lastOpenedLinks", &AppLocalizations::lastOpenedLinks},
    {"relinkedPaths", &AppLocalizations::relinkedPaths},
    {"cloudProviders", &AppLocalizations::cloudProviders},
    {"settings", &AppLocalizations::settings},
    {"help", &AppLocalizations::help},
    {"changelog", &AppLocalizations::changelog},
    {"about", &AppLocalizations::about},
    {"madeByTollan", &AppLocalizations::madeByTollan},
};

const NamedText kScreenTexts[] = {
    {"noLinksCreatedYet", &AppLocalizations::noLinksCreatedYet},
    {"yourLatestCreatedLinksWillBeShownHere", &AppLocalizations::yourLatestCreatedLinksWillBeShownHere},
    {"createLinkWithContextMenuEntry", &AppLocalizations::createLinkWithContextMenuEntry},
    {"noLinksOpenedYet", &AppLocalizations::noLinksOpenedYet},
    {"yourLatestOpenedLinksWillBeShownHere", &AppLocalizations::yourLatestOpenedLinksWillBeShownHere},
    {"localPathNotFound", &AppLocalizations::localPathNotFound},
    {"link", &AppLocalizations::link},
    {"open", &AppLocalizations::open},
    {"copy", &AppLocalizations::copy},
    {"deleteEntry", &AppLocalizations::deleteEntry},
    {"linkNotFound", &AppLocalizations::linkNotFound},
    {"noRelinkedPathsYet", &AppLocalizations::noRelinkedPathsYet},
    {"linksThatNeededRelinkingWillBeShownHere", &AppLocalizations::linksThatNeededRelinkingWillBeShownHere},
    {"sourceNotFound", &AppLocalizations::sourceNotFound},
    {"target", &AppLocalizations::target},
    {"relink", &AppLocalizations::relink},
    {"targetNotFound", &AppLocalizations::targetNotFound},
    {"relinkSuccessful", &AppLocalizations::relinkSuccessful},
};

const AppLocalizations& table(const char* language, OsFamily os = OsFamily::macOS)
{
    return l10n::lookupAppLocalizations(Locale{QString::fromLatin1(language), {}}, os);
}

struct RunLocaleCase {
    const char* storedLanguage;  // nullptr: key absent
    const char* storedCountry;
    const char* systemName;
    const char* expectedLanguage;
};

TEST_F(AppLocalizationsTest, RunLocaleResolvesToItsLanguageOrElseEnglish)
{
    const RunLocaleCase cases[] = {
        {nullptr, nullptr, "de_AT", "de"}, {nullptr, nullptr, "es_419", "es"}, {nullptr, nullptr, "fr_FR", "en"},
        {nullptr, nullptr, "pt", "en"},    {"es", "", "de_DE", "es"},          {"it", nullptr, "de_DE", "en"},
        {"de", "CH", "en_US", "de"},       {nullptr, nullptr, "", "en"},
    };
    for (const RunLocaleCase& c : cases) {
        SCOPED_TRACE(std::string(c.storedLanguage ? c.storedLanguage : "-") + " / " + c.systemName);
        settings::prefs().clear();
        if (c.storedLanguage)
            settings::prefs().setValue("localeLanguage", QString::fromUtf8(c.storedLanguage));
        if (c.storedCountry)
            settings::prefs().setValue("localeCountry", QString::fromUtf8(c.storedCountry));
        const QString systemName = QString::fromUtf8(c.systemName);
        settings::setSystemLocaleNameSource([systemName] { return systemName; });
        loadSettings();

        const Locale resolved = l10n::resolveLocale(AppState::locale);
        // The frame's supported locales carry no country, so none survives resolution.
        EXPECT_EQ(resolved, (Locale{QString::fromLatin1(c.expectedLanguage), {}}));
        EXPECT_EQ(l10n::appLocalizations().localeName(), QString::fromLatin1(c.expectedLanguage));
        EXPECT_EQ(l10n::appLocalizations().settings(), table(c.expectedLanguage).settings());
    }
}

TEST_F(AppLocalizationsTest, NoRunLocaleAtAllIsEnglish)
{
    AppState::locale.reset();
    EXPECT_EQ(l10n::resolveLocale(std::nullopt), (Locale{QStringLiteral("en"), {}}));
    EXPECT_EQ(l10n::appLocalizations().localeName(), QStringLiteral("en"));
}

TEST_F(AppLocalizationsTest, LanguageStaysAsReadAtStartWhenTheSystemChangesIt)
{
    settings::setSystemLocaleNameSource([] { return QStringLiteral("de_DE"); });
    loadSettings();
    settings::setSystemLocaleNameSource([] { return QStringLiteral("es_ES"); });
    EXPECT_EQ(l10n::appLocalizations().localeName(), QStringLiteral("de"));
}

TEST_F(AppLocalizationsTest, LookupIgnoresTheCountryAndRejectsOtherLanguagesByName)
{
    EXPECT_EQ(l10n::lookupAppLocalizations(Locale{"de", "CH"}).localeName(), QStringLiteral("de"));
    EXPECT_EQ(l10n::lookupAppLocalizations(Locale{"es", "419"}).localeName(), QStringLiteral("es"));
    EXPECT_EQ(l10n::lookupAppLocalizations(Locale{"en", "GB"}).localeName(), QStringLiteral("en"));

    const Locale unsupported[] = {{"fr", ""}, {"fr", "FR"}, {"", ""}};
    for (const Locale& locale : unsupported) {
        SCOPED_TRACE(locale.languageCode.toStdString() + "_" + locale.countryCode.toStdString());
        try {
            l10n::lookupAppLocalizations(locale);
            ADD_FAILURE() << "no error for an unsupported locale";
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            const QString name =
                locale.countryCode.isEmpty() ? locale.languageCode : locale.languageCode + "_" + locale.countryCode;
            EXPECT_NE(message.find("\"" + name.toStdString() + "\""), std::string::npos) << message;
            EXPECT_NE(message.find("unsupported locale"), std::string::npos) << message;
        }
    }
}

TEST_F(AppLocalizationsTest, DelegateSupportsExactlyTheThreeLanguagesAndNeverReloads)
{
    const l10n::AppLocalizationsDelegate delegate;
    const struct {
        Locale locale;
        bool supported;
    } cases[] = {
        {{"de", ""}, true},  {{"en", "US"}, true}, {{"es", "419"}, true}, {{"fr", "FR"}, false},
        {{"it", ""}, false}, {{"pt", ""}, false},  {{"", "DE"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.languageCode.toStdString() + "_" + c.locale.countryCode.toStdString());
        EXPECT_EQ(delegate.isSupported(c.locale), c.supported);
        if (c.supported) {
            EXPECT_EQ(&delegate.load(c.locale), &l10n::lookupAppLocalizations(c.locale));
        } else {
            EXPECT_THROW(delegate.load(c.locale), std::invalid_argument);
        }
    }
    EXPECT_FALSE(delegate.shouldReload(l10n::AppLocalizationsDelegate()));
}

TEST_F(AppLocalizationsTest, EveryTextExistsInEveryLanguageAndIsTranslated)
{
    for (const OsFamily os : {OsFamily::macOS, OsFamily::linuxDesktop}) {
        const AppLocalizations& en = table("en", os);
        const AppLocalizations& de = table("de", os);
        const AppLocalizations& es = table("es", os);
        EXPECT_EQ(de.localeName(), QStringLiteral("de"));
        EXPECT_EQ(es.localeName(), QStringLiteral("es"));
        for (const std::span<const NamedText> texts :
             {std::span<const NamedText>(kNavigationTexts), std::span<const NamedText>(kScreenTexts)}) {
            for (const NamedText& t : texts) {
                SCOPED_TRACE(t.name);
                for (const AppLocalizations* language : {&en, &de, &es})
                    EXPECT_FALSE((language->*t.text)().trimmed().isEmpty()) << language->localeName().toStdString();
                // "Link" is the German word as well; everything else is worded anew.
                if (t.text != &AppLocalizations::link) {
                    EXPECT_NE((en.*t.text)(), (de.*t.text)());
                }
                EXPECT_NE((en.*t.text)(), (es.*t.text)());
            }
        }
    }
}

TEST_F(AppLocalizationsTest, TheMacNamesFinderAndOtherDesktopsTheirFileManager)
{
    const struct {
        const char* language;
        const char* onMac;
        const char* onLinux;
    } cases[] = {
        {"en", "Create a link by using the context menu entry in your finder.",
         "Create a link by using the context menu entry in your file manager."},
        {"de", "Erstellen Sie eine Verknüpfung, indem Sie den Kontextmenüeintrag in Ihrem Finder verwenden.",
         "Erstellen Sie eine Verknüpfung, indem Sie den Kontextmenüeintrag in Ihrem Dateimanager verwenden."},
        {"es", "Crea un enlace utilizando la entrada del menú contextual de tu buscador.",
         "Crea un enlace utilizando la entrada del menú contextual de tu gestor de archivos."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const Locale locale{QString::fromLatin1(c.language), {}};
        EXPECT_EQ(table(c.language, OsFamily::macOS).createLinkWithContextMenuEntry(), QString::fromUtf8(c.onMac));
        EXPECT_EQ(table(c.language, OsFamily::linuxDesktop).createLinkWithContextMenuEntry(),
                  QString::fromUtf8(c.onLinux));

        // Without a desktop given, the registered platform profile decides.
        EXPECT_EQ(l10n::lookupAppLocalizations(locale).createLinkWithContextMenuEntry(), QString::fromUtf8(c.onMac));
        platform::PluginRegistry::instance().set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile{OsFamily::linuxDesktop, 0, {}}));
        EXPECT_EQ(l10n::lookupAppLocalizations(locale).createLinkWithContextMenuEntry(), QString::fromUtf8(c.onLinux));
        platform::PluginRegistry::instance().set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile{OsFamily::macOS, 14, {}}));
    }
}

}  // namespace
}  // namespace orvelle
