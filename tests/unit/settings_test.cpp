#include "core/settings/settings.h"
#include "file_modes.h"
#include "test_environment.h"

#include <QSettings>

#include <functional>

namespace orvelle {
namespace {

using settings::SettingsTypeError;

class SettingsTest : public testing::TestEnvironment {
protected:
    // The store as a later run opens it: another core over the file given, the test's by default.
    void reopen(const QString& file = {})
    {
        Core::Options options;
        options.settings.iniPath = file;
        restartSession(std::move(options));
    }
};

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

    reopen();
    EXPECT_EQ(settings::getOpenFilesWith(), QStringLiteral("openWithDialog"));
    EXPECT_TRUE(settings::getAllowFileOpenInDownloadDirectory());
    EXPECT_FALSE(settings::getShowNotificationOnCreate());
    EXPECT_FALSE(settings::getShowNotificationOnOpen());
    EXPECT_TRUE(settings::getAddNameToLink());
    EXPECT_FALSE(settings::getCopyLocalPathOnMultiLink());
    EXPECT_TRUE(settings::getAnonymTelemetry());
}

TEST_F(SettingsTest, TheStoreWritesWhatWasPendingAsItGoes)
{
    const QString file = settings::prefs().fileName();
    EXPECT_TRUE(settings::setAddNameToLink(true));
    session.reset();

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
        session.reset();
        QDir(root() + QStringLiteral("/config")).removeRecursively();
        if (earlierVersion) {
            writeFile(file, "[General]\naddNameToLink=true\n");
            ASSERT_TRUE(testing::setMode(folder, 0755) && testing::setMode(file, 0644));
        }
        reopen(file);
        EXPECT_EQ(settings::getAddNameToLink(), earlierVersion);
        EXPECT_TRUE(settings::setShowNotificationOnOpen(false));
        session.reset();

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
    reopen();
    EXPECT_THROW(settings::getAddNameToLink(), SettingsTypeError);
    EXPECT_THROW(settings::getOpenFilesWith(), SettingsTypeError);
    // Other keys are unaffected.
    EXPECT_TRUE(settings::getShowNotificationOnOpen());
}

// A declared setting as the store sees it, made from the declaration itself.
struct DeclaredSetting {
    QString key;
    QVariant defaultValue;
    std::function<QVariant()> get;
    // Empty for a setting nothing in the product writes.
    std::function<bool(const QVariant&)> set;
};

QList<DeclaredSetting> declaredSettings()
{
    QList<DeclaredSetting> declared;
#define DECLARED_SETTING(name, Name, Type, Stored, defaultValue)                   \
    declared.append({settings::k##Name, QVariant::fromValue(Stored(defaultValue)), \
                     [] { return QVariant::fromValue(settings::get##Name()); },    \
                     [](const QVariant& value) { return settings::set##Name(value.value<Stored>()); }});
#define DECLARED_READ_ONLY_SETTING(name, Name, Stored, defaultValue)            \
    declared.append({settings::k##Name,                                         \
                     QVariant::fromValue(Stored(defaultValue)),                 \
                     [] { return QVariant::fromValue(settings::get##Name()); }, \
                     {}});
    ORVELLE_SETTINGS(DECLARED_SETTING)
    ORVELLE_READ_ONLY_SETTINGS(DECLARED_READ_ONLY_SETTING)
#undef DECLARED_SETTING
#undef DECLARED_READ_ONLY_SETTING
    return declared;
}

// What settings files of released versions hold, and must go on reading the same.
struct StoredSetting {
    const char* key;
    QVariant whenAbsent;
    QVariant another;
    const char* anotherInTheFile;
};

const StoredSetting kStoredSettings[] = {
    {"openFilesWith", QString(), QStringLiteral("openWithDialog"), "openWithDialog"},
    {"allowFileOpenInDownloadDirectory", false, true, "true"},
    {"showNotificationOnCreate", true, false, "false"},
    {"showNotificationOnOpen", true, false, "false"},
    {"addNameToLink", false, true, "true"},
    {"copyLocalPathOnMultiLink", true, false, "false"},
    {"anonymTelemetry", false, true, "true"},
    {"localeLanguage", QString(), QStringLiteral("de"), "de"},
    {"localeCountry", QString(), QStringLiteral("AT"), "AT"},
};

TEST_F(SettingsTest, EachDeclaredSettingIsReadAndWrittenUnderItsKeyWithItsDefault)
{
    const QList<DeclaredSetting> declared = declaredSettings();
    QStringList declaredKeys;
    for (const DeclaredSetting& setting : declared) declaredKeys << setting.key;
    QStringList storedKeys;
    for (const StoredSetting& stored : kStoredSettings) storedKeys << QString::fromLatin1(stored.key);
    ASSERT_EQ(declaredKeys, storedKeys);

    const QString file = settings::prefs().fileName();
    for (qsizetype i = 0; i < declared.size(); ++i) {
        const DeclaredSetting& setting = declared[i];
        const StoredSetting& stored = kStoredSettings[i];
        SCOPED_TRACE(stored.key);
        settings::prefs().clear();
        settings::prefs().sync();

        EXPECT_EQ(setting.defaultValue, stored.whenAbsent);
        EXPECT_EQ(setting.get(), stored.whenAbsent);

        if (setting.set) {
            EXPECT_TRUE(setting.set(stored.another));
        } else {
            // Only a user puts these into the store, by hand.
            settings::prefs().setValue(setting.key, stored.another);
        }
        EXPECT_EQ(setting.get(), stored.another);
        settings::prefs().sync();
        QSettings raw(file, QSettings::IniFormat);
        EXPECT_EQ(raw.allKeys(), QStringList{setting.key});
        EXPECT_EQ(raw.value(setting.key).toString(), QString::fromLatin1(stored.anotherInTheFile));

        // A later run reads it back from the file.
        reopen();
        EXPECT_EQ(setting.get(), stored.another);
    }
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
        const QString systemName = QString::fromUtf8(c.systemName);
        Core::Options options;
        options.settings.systemLocaleName = [systemName] { return systemName; };
        restartSession(std::move(options));
        settings::prefs().clear();
        if (c.storedLanguage)
            settings::prefs().setValue("localeLanguage", QString::fromUtf8(c.storedLanguage));
        if (c.storedCountry)
            settings::prefs().setValue("localeCountry", QString::fromUtf8(c.storedCountry));
        EXPECT_EQ(settings::getLocale(), c.expected);
    }
}

}  // namespace
}  // namespace orvelle
