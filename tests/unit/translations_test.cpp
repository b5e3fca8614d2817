// The catalogues as the build embeds them: the run's language, the window's texts and the
// notifications' texts through the real .qm files.
#include "core/l10n/catalogue.h"
#include "core/models/app_state.h"
#include "core/settings/settings.h"
#include "ui/l10n/window_texts.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <string>

namespace orvelle {
namespace {

class TranslationsTest : public testing::TestEnvironment {
protected:
    void TearDown() override
    {
        l10n::installWindowTexts(QStringLiteral("en"));
        testing::TestEnvironment::TearDown();
    }

    // The system's locale is whatever the test last set.
    Core::Options sessionOptions() const override
    {
        Core::Options options;
        options.settings.systemLocaleName = [this] { return systemLocale_; };
        return options;
    }

    // A window text and a notification text, as the code asks for them.
    static QString windowText() { return QCoreApplication::translate("Navigation", "Settings"); }
    static QString notificationText() { return QCoreApplication::translate("Notifications", "Success"); }

    QString systemLocale_ = QStringLiteral("en_US");
};

struct RunLocaleCase {
    const char* storedLanguage;  // nullptr: key absent
    const char* storedCountry;
    const char* systemName;
    const char* expectedLanguage;
    const char* settings;  // the pane's "Settings" in that language
};

TEST_F(TranslationsTest, TheWindowSpeaksTheRunsLanguageOrElseEnglish)
{
    const RunLocaleCase cases[] = {
        {nullptr, nullptr, "de_AT", "de", "Einstellungen"},
        {nullptr, nullptr, "es_419", "es", "Configuración"},
        {nullptr, nullptr, "fr_FR", "en", "Settings"},
        {nullptr, nullptr, "pt", "en", "Settings"},
        {"es", "", "de_DE", "es", "Configuración"},
        {"it", nullptr, "de_DE", "en", "Settings"},
        {"de", "CH", "en_US", "de", "Einstellungen"},
        {nullptr, nullptr, "", "en", "Settings"},
        // A language the settings file names by a path must not name a file.
        {"../de", nullptr, "en_US", "en", "Settings"},
    };
    for (const RunLocaleCase& c : cases) {
        SCOPED_TRACE(std::string(c.storedLanguage ? c.storedLanguage : "-") + " / " + c.systemName);
        settings::prefs().clear();
        if (c.storedLanguage)
            settings::prefs().setValue("localeLanguage", QString::fromUtf8(c.storedLanguage));
        if (c.storedCountry)
            settings::prefs().setValue("localeCountry", QString::fromUtf8(c.storedCountry));
        systemLocale_ = QString::fromUtf8(c.systemName);
        loadSettings();

        const Locale resolved = l10n::resolveLocale(appState().locale);
        // The supported locales carry no country, so none survives resolution.
        EXPECT_EQ(resolved, (Locale{QString::fromLatin1(c.expectedLanguage), {}}));
        EXPECT_EQ(l10n::installWindowTexts(resolved.languageCode), QByteArray(c.expectedLanguage) != "en");
        EXPECT_EQ(windowText(), QString::fromUtf8(c.settings));
    }
    EXPECT_EQ(l10n::resolveLocale(std::nullopt), (Locale{QStringLiteral("en"), {}}));
}

TEST_F(TranslationsTest, LanguageStaysAsReadAtStartWhenTheSystemChangesIt)
{
    systemLocale_ = QStringLiteral("de_DE");
    loadSettings();
    systemLocale_ = QStringLiteral("es_ES");
    EXPECT_EQ(l10n::resolveLocale(appState().locale).languageCode, QStringLiteral("de"));
}

TEST_F(TranslationsTest, EveryTranslatedLanguageHasBothCataloguesCompiledIn)
{
    EXPECT_TRUE(l10n::translatedLanguages().contains("de"));
    EXPECT_TRUE(l10n::translatedLanguages().contains("es"));
    EXPECT_FALSE(l10n::translatedLanguages().contains("en"));  // the code's own
    for (const QString& language : l10n::translatedLanguages()) {
        for (const char* catalogue : {"orvelle_window", "orvelle_notifications"}) {
            const QString file = QStringLiteral(":/i18n/%1_%2.qm").arg(QLatin1String(catalogue), language);
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        }
    }
}

TEST_F(TranslationsTest, ACatalogueHoldsOneLanguageAtATimeAndEnglishIsTheCodesOwn)
{
    l10n::Catalogue window(QStringLiteral("orvelle_window"));
    const struct {
        const char* language;
        bool installed;
        const char* settings;
    } steps[] = {
        {"de", true, "Einstellungen"}, {"de", true, "Einstellungen"}, {"es", true, "Configuración"},
        {"fr", false, "Settings"},     {"es", true, "Configuración"}, {"en", false, "Settings"},
        {"", false, "Settings"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.language);
        EXPECT_EQ(window.use(QString::fromLatin1(step.language)), step.installed);
        EXPECT_EQ(window.language(), step.installed ? QString::fromLatin1(step.language) : QString());
        EXPECT_EQ(windowText(), QString::fromUtf8(step.settings));
    }

    // A catalogue of a name the build lacks installs nothing in any language.
    l10n::Catalogue missing(QStringLiteral("orvelle_nothing"));
    EXPECT_FALSE(missing.use(QStringLiteral("de")));
}

TEST_F(TranslationsTest, TheTwoCataloguesAnswerOnlyForTheirOwnTexts)
{
    settings::setString(settings::kLocaleLanguage, QStringLiteral("es"));
    l10n::installWindowTexts(QStringLiteral("de"));
    EXPECT_EQ(windowText(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(notificationText(), QStringLiteral("Success"));  // not loaded by the window

    session->notifications().texts().use();
    EXPECT_EQ(session->notifications().texts().language(), QStringLiteral("es"));
    EXPECT_EQ(notificationText(), QStringLiteral("Éxito"));
    EXPECT_EQ(windowText(), QStringLiteral("Einstellungen"));

    // Deprecated codes read as their current ones; none of those is translated.
    for (const char* language : {"iw", "fr", ""}) {
        SCOPED_TRACE(language);
        settings::setString(settings::kLocaleLanguage, QString::fromLatin1(language));
        session->notifications().texts().use();
        EXPECT_EQ(session->notifications().texts().language(), QString());
        EXPECT_EQ(notificationText(), QStringLiteral("Success"));
    }
}

}  // namespace
}  // namespace orvelle
