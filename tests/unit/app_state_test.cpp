#include "core/models/app_state.h"
#include "orvelle/build_settings.h"
#include "core/settings/settings.h"
#include "core/diagnostics/updater.h"
#include "test_environment.h"

#include <QSettings>

namespace orvelle {
namespace {

using AppStateTest = testing::TestEnvironment;

TEST_F(AppStateTest, FileOpenTypeFromStoredTextIsExact)
{
    const std::pair<const char*, FileOpenType> cases[] = {
        {"openInApp", FileOpenType::openInApp},
        {"openInExplorer", FileOpenType::openInExplorer},
        {"openWithDialog", FileOpenType::openWithDialog},
        {"OpenWithDialog", FileOpenType::openInApp},
        {"", FileOpenType::openInApp},
        {"openInExplorer ", FileOpenType::openInApp},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FileOpenTypeExt::fromString(QString::fromUtf8(text)), expected);
    }
    EXPECT_EQ(FileOpenTypeExt::name(FileOpenType::openWithDialog), QStringLiteral("openWithDialog"));
}

TEST_F(AppStateTest, TextFormsNameTheEnumerationAndTheValue)
{
    EXPECT_EQ(toString(AppMode::createLink), QStringLiteral("AppMode.createLink"));
    EXPECT_EQ(toString(AppMode::installOrUpdate), QStringLiteral("AppMode.installOrUpdate"));
    EXPECT_EQ(toString(AppAction::navigateSettings), QStringLiteral("AppAction.navigateSettings"));
    EXPECT_EQ(toString(AppAction::navigateCreatedLinks), QStringLiteral("AppAction.navigateCreatedLinks"));
    EXPECT_EQ(toString(FileOpenType::openInExplorer), QStringLiteral("FileOpenType.openInExplorer"));
    // Code switches on the declared order.
    EXPECT_EQ(static_cast<int>(AppMode::launchUI), 3);
    EXPECT_EQ(static_cast<int>(FileOpenType::openWithDialog), 2);
}

TEST_F(AppStateTest, InitialValuesBeforeLoadingSettings)
{
    EXPECT_EQ(Request().appMode, AppMode::launchUI);
    EXPECT_EQ(appState().appAction, AppAction::none);
    EXPECT_EQ(appState().channel, QString::fromUtf8(build::kChannel));
    EXPECT_EQ(appState().macUpdateUrl, QString::fromUtf8(build::kUpdateFeedBase) + "Orvelle/" +
                                          appState().channel + "/appcast.xml");
    EXPECT_EQ(appState().updateUrl, appState().macUpdateUrl);
    EXPECT_EQ(appState().openFilesWith, FileOpenType::openInApp);
    EXPECT_FALSE(appState().windowShown);
    EXPECT_EQ(Request().failedPathCount, 0);
    EXPECT_FALSE(appState().showNotificationOnCreate.has_value());
    EXPECT_FALSE(appState().anonymTelemetry.has_value());
    EXPECT_FALSE(appState().locale.has_value());
}

TEST_F(AppStateTest, UpdateFeedCarriesTheChannel)
{
    EXPECT_TRUE(updater::composeUpdateUrl("RELEASE").endsWith("/Orvelle/RELEASE/appcast.xml"));
    EXPECT_TRUE(updater::composeUpdateUrl("LOCAL").endsWith("/Orvelle/LOCAL/appcast.xml"));
}

TEST_F(AppStateTest, LoadSettingsCopiesTheStore)
{
    loadSettings();
    EXPECT_EQ(appState().openFilesWith, FileOpenType::openInApp);
    EXPECT_EQ(appState().showNotificationOnCreate, true);
    EXPECT_EQ(appState().allowFileOpenInDownloadDirectory, false);
    EXPECT_EQ(appState().copyLocalPathOnMultiLink, true);
    EXPECT_EQ(appState().anonymTelemetry, false);
    EXPECT_EQ(appState().locale, (Locale{"en", "US"}));

    settings::setOpenFilesWith("openWithDialog");
    settings::setShowNotificationOnOpen(false);
    settings::setAnonymTelemetry(true);
    settings::prefs().setValue("localeLanguage", "es");
    loadSettings();
    EXPECT_EQ(appState().openFilesWith, FileOpenType::openWithDialog);
    EXPECT_EQ(appState().showNotificationOnOpen, false);
    EXPECT_EQ(appState().anonymTelemetry, true);
    EXPECT_EQ(appState().locale, (Locale{"es", ""}));
}

TEST_F(AppStateTest, LoadSettingsPropagatesAStoreFailure)
{
    settings::prefs().setValue("showNotificationOnCreate", "perhaps");
    EXPECT_THROW(loadSettings(), settings::SettingsTypeError);
}

// The state lives as long as its session: the next one, as in a new process, starts afresh.
TEST_F(AppStateTest, ANewSessionStartsFromTheInitialState)
{
    loadSettings();
    appState().appAction = AppAction::navigateSettings;
    appState().cloudDrivePaths = {{"Dropbox", {"/db"}}};
    appState().openFilesWith = FileOpenType::openWithDialog;
    appState().windowShown = true;

    restartSession({});
    EXPECT_EQ(appState().appAction, AppAction::none);
    EXPECT_TRUE(appState().cloudDrivePaths.isEmpty());
    EXPECT_EQ(appState().openFilesWith, FileOpenType::openInApp);
    EXPECT_FALSE(appState().windowShown);
    EXPECT_FALSE(appState().showNotificationOnCreate.has_value());
    EXPECT_FALSE(appState().locale.has_value());
}

}  // namespace
}  // namespace orvelle
