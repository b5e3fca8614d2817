#include "settings/settings.h"
#include "file_modes.h"
#include "test_environment.h"

#include <QSettings>

namespace orvelle {
namespace {

using settings::SettingsTypeError;

class SettingsTest : public testing::TestEnvironment {};

TEST_F(SettingsTest, FreshStoreReadsTheDefaults)
{
    EXPECT_EQ(settings::getOpenFilesWith(), QString());
    EXPECT_FALSE(settings::getAllowFileOpenInDownloadDirectory());
    EXPECT_TRUE(settings::getShowNotificationOnCreate());
    EXPECT_TRUE(settings::getShowNotificationOnOpen());
    EXPECT_FALSE(settings::getAddNameToLink());
    EXPECT_TRUE(settings::getCopyLocalPathOnMultiLink());
    EXPECT_FALSE(settings::getAnonymTelemetry());
    EXPECT_EQ(settings::getLocaleLanguage(), QString());
    EXPECT_EQ(settings::getLocaleCountry(), QString());
}

TEST_F(SettingsTest, ValuesSurviveAReopenedStoreUnderTheirExactKeys)
{
    EXPECT_TRUE(settings::setOpenFilesWith(QStringLiteral("openWithDialog")));
    EXPECT_TRUE(settings::setAllowFileOpenInDownloadDirectory(true));
    EXPECT_TRUE(settings::setShowNotificationOnCreate(false));
    EXPECT_TRUE(settings::setShowNotificationOnOpen(false));
    EXPECT_TRUE(settings::setAddNameToLink(true));
    EXPECT_TRUE(settings::setCopyLocalPathOnMultiLink(false));
    EXPECT_TRUE(settings::setAnonymTelemetry(true));
    settings::prefs().sync();

    const QString file = settings::prefs().fileName();
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value("openFilesWith").toString(), QStringLiteral("openWithDialog"));
    EXPECT_EQ(raw.value("anonymTelemetry").toString(), QStringLiteral("true"));

    settings::useStoreFile(file);
    EXPECT_EQ(settings::getOpenFilesWith(), QStringLiteral("openWithDialog"));
    EXPECT_TRUE(settings::getAllowFileOpenInDownloadDirectory());
    EXPECT_FALSE(settings::getShowNotificationOnCreate());
    EXPECT_FALSE(settings::getShowNotificationOnOpen());
    EXPECT_TRUE(settings::getAddNameToLink());
    EXPECT_FALSE(settings::getCopyLocalPathOnMultiLink());
    EXPECT_TRUE(settings::getAnonymTelemetry());
}

TEST_F(SettingsTest, ClosingTheStoreWritesWhatWasPending)
{
    const QString file = settings::prefs().fileName();
    EXPECT_TRUE(settings::setAddNameToLink(true));
    settings::closeStore();

    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value("addNameToLink").toString(), QStringLiteral("true"));
}

TEST_F(SettingsTest, TheStoreIsReadableByTheUserAlone)
{
    const testing::ScopedUmask permissive(022);
    const QString folder = root() + QStringLiteral("/config/Orvelle");
    const QString file = folder + QStringLiteral("/Orvelle.conf");
    for (const bool earlierVersion : {false, true}) {
        SCOPED_TRACE(earlierVersion ? "left open to everyone by an earlier version" : "first run");
        settings::closeStore();
        QDir(root() + QStringLiteral("/config")).removeRecursively();
        if (earlierVersion) {
            writeFile(file, "[General]\naddNameToLink=true\n");
            ASSERT_TRUE(testing::setMode(folder, 0755) && testing::setMode(file, 0644));
        }
        settings::useStoreFile(file);
        EXPECT_EQ(settings::getAddNameToLink(), earlierVersion);
        EXPECT_TRUE(settings::setShowNotificationOnOpen(false));
        settings::closeStore();

        EXPECT_EQ(testing::modeOf(folder), 0700);
        EXPECT_EQ(testing::modeOf(file), 0600);
        QSettings raw(file, QSettings::IniFormat);
        EXPECT_EQ(raw.value("showNotificationOnOpen").toString(), QStringLiteral("false"));
        EXPECT_EQ(raw.value("addNameToLink").isValid(), earlierVersion);
    }
}

TEST_F(SettingsTest, AValueOfTheWrongTypeIsAnErrorForTheCaller)
{
    writeFile(settings::prefs().fileName(), "[General]\naddNameToLink=sometimes\nopenFilesWith=a, b\n");
    settings::useStoreFile(settings::prefs().fileName());
    EXPECT_THROW(settings::getAddNameToLink(), SettingsTypeError);
    EXPECT_THROW(settings::getOpenFilesWith(), SettingsTypeError);
    // Other keys are unaffected.
    EXPECT_TRUE(settings::getShowNotificationOnOpen());
}

struct LocaleCase {
    const char* storedLanguage;  // nullptr: absent
    const char* storedCountry;
    const char* systemName;
    Locale expected;
};

TEST_F(SettingsTest, LocaleIsTheStoredOverrideElseTheSystemLocale)
{
    const LocaleCase cases[] = {
        {nullptr, nullptr, "en_US", {"en", "US"}},
        {nullptr, nullptr, "de", {"de", ""}},
        {nullptr, nullptr, "zh_Hans_CN", {"zh", "Hans"}},
        {"de", nullptr, "en_US", {"de", ""}},
        {"es", "MX", "de_DE", {"es", "MX"}},
        {"", "AT", "de_DE", {"de", "DE"}},  // a country without a language is no override
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.systemName);
        settings::prefs().clear();
        if (c.storedLanguage)
            settings::prefs().setValue("localeLanguage", QString::fromUtf8(c.storedLanguage));
        if (c.storedCountry)
            settings::prefs().setValue("localeCountry", QString::fromUtf8(c.storedCountry));
        const QString systemName = QString::fromUtf8(c.systemName);
        settings::setSystemLocaleNameSource([systemName] { return systemName; });
        EXPECT_EQ(settings::getLocale(), c.expected);
    }
}

}  // namespace
}  // namespace orvelle
