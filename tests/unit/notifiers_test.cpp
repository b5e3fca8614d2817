#include "core/settings/notifiers.h"
#include "core/diagnostics/reporting.h"
#include "core/models/app_state.h"
#include "core/settings/settings.h"
#include "test_environment.h"

#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>

#include <functional>

namespace orvelle {
namespace {

class NotifiersTest : public testing::TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        loadSettings();
    }

    // What a later run would read: the store's file, through a store of its own.
    static QVariant persisted(const char* key)
    {
        settings::prefs().sync();
        return QSettings(settings::prefs().fileName(), QSettings::IniFormat).value(QString::fromLatin1(key));
    }

    static QStringList persistedKeys()
    {
        settings::prefs().sync();
        return QSettings(settings::prefs().fileName(), QSettings::IniFormat).allKeys();
    }

    // Counts the notifications and what the copy held when each listener ran.
    template <typename Copy>
    struct Listener {
        int calls = 0;
        QList<Copy> seen;
    };
};

struct BoolSetting {
    const char* key;
    void (SettingsStateNotifier::*update)(bool);
    std::optional<bool> AppState::*copy;

    std::optional<bool>& value() const { return appState().*copy; }
};

const BoolSetting kBoolSettings[] = {
    {settings::kAllowFileOpenInDownloadDirectory, &SettingsStateNotifier::updateAllowFileOpenInDownloadDirectory,
     &AppState::allowFileOpenInDownloadDirectory},
    {settings::kShowNotificationOnCreate, &SettingsStateNotifier::updateShowNotificationOnCreate,
     &AppState::showNotificationOnCreate},
    {settings::kShowNotificationOnOpen, &SettingsStateNotifier::updateShowNotificationOnOpen,
     &AppState::showNotificationOnOpen},
    {settings::kAddNameToLink, &SettingsStateNotifier::updateAddNameToLink, &AppState::addNameToLink},
    {settings::kCopyLocalPathOnMultiLink, &SettingsStateNotifier::updateCopyLocalPathOnMultiLink,
     &AppState::copyLocalPathOnMultiLink},
    {settings::kAnonymTelemetry, &SettingsStateNotifier::updateAnonymTelemetry, &AppState::anonymTelemetry},
};

TEST_F(NotifiersTest, AChangedBoolSettingSetsItsCopyAndItsKeyAndNotifiesOnce)
{
    for (const BoolSetting& s : kBoolSettings) {
        SCOPED_TRACE(s.key);
        settings::prefs().clear();
        restartSession({});
        loadSettings();
        const bool changed = !s.value().value();
        std::optional<bool> untouched[std::size(kBoolSettings)];
        for (std::size_t i = 0; i < std::size(kBoolSettings); ++i) untouched[i] = kBoolSettings[i].value();

        SettingsStateNotifier notifier;
        Listener<std::optional<bool>> listener;
        QObject::connect(&notifier, &SettingsStateNotifier::changed, [&] {
            ++listener.calls;
            listener.seen.append(s.value());
        });
        (notifier.*s.update)(changed);

        EXPECT_EQ(s.value(), changed);
        EXPECT_EQ(listener.calls, 1);
        // The listener already reads the new value.
        EXPECT_EQ(listener.seen, QList<std::optional<bool>>{changed});
        EXPECT_EQ(persistedKeys(), QStringList{QString::fromLatin1(s.key)});
        EXPECT_EQ(persisted(s.key).toString(), changed ? QStringLiteral("true") : QStringLiteral("false"));
        for (std::size_t i = 0; i < std::size(kBoolSettings); ++i) {
            if (kBoolSettings[i].copy != s.copy) {
                EXPECT_EQ(kBoolSettings[i].value(), untouched[i]) << kBoolSettings[i].key;
            }
        }
        EXPECT_EQ(appState().openFilesWith, FileOpenType::openInApp);

        // And back: the old value is a change too.
        (notifier.*s.update)(!changed);
        EXPECT_EQ(s.value(), !changed);
        EXPECT_EQ(listener.calls, 2);
        EXPECT_EQ(persisted(s.key).toString(), changed ? QStringLiteral("false") : QStringLiteral("true"));
    }
}

TEST_F(NotifiersTest, AnUpdateWithTheValueHeldNeitherWritesNorNotifies)
{
    for (const BoolSetting& s : kBoolSettings) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(s.key) + (held ? " true" : " false"));
            settings::prefs().clear();
            s.value() = held;
            SettingsStateNotifier notifier;
            int calls = 0;
            QObject::connect(&notifier, &SettingsStateNotifier::changed, [&] { ++calls; });

            (notifier.*s.update)(held);

            EXPECT_EQ(s.value(), held);
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(persistedKeys(), QStringList());
        }
    }

    settings::prefs().clear();
    SettingsStateNotifier notifier;
    int calls = 0;
    QObject::connect(&notifier, &SettingsStateNotifier::changed, [&] { ++calls; });
    for (const FileOpenType held :
         {FileOpenType::openInApp, FileOpenType::openInExplorer, FileOpenType::openWithDialog}) {
        SCOPED_TRACE(toString(held).toStdString());
        appState().openFilesWith = held;
        notifier.updateOpenFilesWith(held);
        EXPECT_EQ(appState().openFilesWith, held);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(persistedKeys(), QStringList());
}

TEST_F(NotifiersTest, OpenFilesWithIsStoredAsTheBareValueName)
{
    struct Case {
        FileOpenType value;
        const char* stored;
    };
    const Case cases[] = {
        {FileOpenType::openInExplorer, "openInExplorer"},
        {FileOpenType::openInApp, "openInApp"},
        {FileOpenType::openWithDialog, "openWithDialog"},
    };
    SettingsStateNotifier notifier;
    Listener<FileOpenType> listener;
    QObject::connect(&notifier, &SettingsStateNotifier::changed, [&] {
        ++listener.calls;
        listener.seen.append(appState().openFilesWith);
    });
    int expectedCalls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        notifier.updateOpenFilesWith(c.value);
        ++expectedCalls;
        EXPECT_EQ(appState().openFilesWith, c.value);
        EXPECT_EQ(listener.calls, expectedCalls);
        EXPECT_EQ(listener.seen.value(expectedCalls - 1), c.value);
        EXPECT_EQ(persisted(settings::kOpenFilesWith).toString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(persistedKeys(), QStringList{QString::fromLatin1(settings::kOpenFilesWith)});
    }
    // What the next start loads is what was chosen last.
    restartSession({});
    loadSettings();
    EXPECT_EQ(appState().openFilesWith, FileOpenType::openWithDialog);
}

// The notifier's properties and what each reads before start-up loaded the settings.
struct SettingProperty {
    const char* name;
    QVariant beforeLoading;
};

const SettingProperty kSettingProperties[] = {
    {"openFilesWith", QVariant::fromValue(FileOpenType::openInApp)},
    {"allowFileOpenInDownloadDirectory", false},
    {"showNotificationOnCreate", true},
    {"showNotificationOnOpen", true},
    {"addNameToLink", false},
    {"copyLocalPathOnMultiLink", true},
    {"anonymTelemetry", false},
};

// Another value of the same setting, and how the store's file writes it.
QVariant anotherValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return !value.toBool();
    return QVariant::fromValue(value.value<FileOpenType>() == FileOpenType::openWithDialog
                                   ? FileOpenType::openInExplorer
                                   : FileOpenType::openWithDialog);
}

QString inTheFile(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return FileOpenTypeExt::name(value.value<FileOpenType>());
}

TEST_F(NotifiersTest, EachSettingIsAPropertyThatAnnouncesAChangeOnceAndStoresIt)
{
    const QMetaObject& meta = SettingsStateNotifier::staticMetaObject;
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), int(std::size(kSettingProperties)));
    for (const SettingProperty& expected : kSettingProperties) {
        SCOPED_TRACE(expected.name);
        settings::prefs().clear();
        restartSession({});
        const QMetaProperty property = meta.property(meta.indexOfProperty(expected.name));
        ASSERT_TRUE(property.isValid());
        ASSERT_TRUE(property.isWritable());
        ASSERT_TRUE(property.hasNotifySignal());
        EXPECT_EQ(property.notifySignal().name(), QByteArray(expected.name) + "Changed");

        SettingsStateNotifier notifier;
        EXPECT_EQ(property.read(&notifier), expected.beforeLoading);
        loadSettings();
        const QVariant before = property.read(&notifier);
        EXPECT_EQ(before, expected.beforeLoading);

        QSignalSpy own(&notifier, property.notifySignal());
        QSignalSpy any(&notifier, &SettingsStateNotifier::changed);
        const QVariant changed = anotherValue(before);
        ASSERT_TRUE(property.write(&notifier, changed));
        EXPECT_EQ(property.read(&notifier), changed);
        ASSERT_EQ(own.count(), 1);
        EXPECT_EQ(own.at(0).value(0), changed);
        EXPECT_EQ(any.count(), 1);
        EXPECT_EQ(persistedKeys(), QStringList{QString::fromLatin1(expected.name)});
        EXPECT_EQ(persisted(expected.name).toString(), inTheFile(changed));

        // The value held already: neither announced nor written again.
        settings::prefs().clear();
        ASSERT_TRUE(property.write(&notifier, changed));
        EXPECT_EQ(own.count(), 1);
        EXPECT_EQ(any.count(), 1);
        EXPECT_EQ(persistedKeys(), QStringList());

        // A later run loads what was chosen.
        ASSERT_TRUE(property.write(&notifier, before));
        ASSERT_TRUE(property.write(&notifier, changed));
        EXPECT_EQ(own.count(), 3);
        restartSession({});
        loadSettings();
        EXPECT_EQ(property.read(&notifier), changed);
    }
}

TEST_F(NotifiersTest, ConsentCountsForTheVeryNextReport)
{
    reporting::Event event;
    event.message = QStringLiteral("something went wrong");
    ASSERT_FALSE(session->reporting().beforeSend(event, {}).has_value());

    SettingsStateNotifier notifier;
    notifier.updateAnonymTelemetry(true);

    EXPECT_TRUE(session->reporting().beforeSend(event, {}).has_value());
}

}  // namespace
}  // namespace orvelle
