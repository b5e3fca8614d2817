#include "models/app_state.h"
#include "orvelle/build_settings.h"
#include "settings/settings.h"
#include "diagnostics/updater.h"
#include "test_environment.h"

#include <QSettings>

namespace orvelle {
namespace {

class AppStateTest : public testing::TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        AppState::reset();
    }
};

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
    EXPECT_EQ(toString(FileOpenType::openInExplorer), QStringLiteral("FileOpenType.openInExplorer"));
    // Code switches on the declared order.
    EXPECT_EQ(static_cast<int>(AppMode::launchUI), 3);
    EXPECT_EQ(static_cast<int>(FileOpenType::openWithDialog), 2);
}

TEST_F(AppStateTest, InitialValuesBeforeLoadingSettings)
{
    EXPECT_EQ(AppState::appMode, AppMode::launchUI);
    EXPECT_EQ(AppState::appAction, AppAction::none);
    EXPECT_EQ(AppState::channel, QString::fromUtf8(build::kChannel));
    EXPECT_EQ(AppState::macUpdateUrl, QString::fromUtf8(build::kUpdateFeedBase) + "Orvelle/" +
                                          AppState::channel + "/appcast.xml");
    EXPECT_EQ(AppState::updateUrl, AppState::macUpdateUrl);
    EXPECT_EQ(AppState::openFilesWith, FileOpenType::openInApp);
    EXPECT_FALSE(AppState::windowShown);
    EXPECT_EQ(AppState::failedPathCount, 0);
    EXPECT_FALSE(AppState::showNotificationOnCreate.has_value());
    EXPECT_FALSE(AppState::anonymTelemetry.has_value());
    EXPECT_FALSE(AppState::locale.has_value());
}

TEST_F(AppStateTest, UpdateFeedCarriesTheChannel)
{
    EXPECT_TRUE(updater::composeUpdateUrl("RELEASE").endsWith("/Orvelle/RELEASE/appcast.xml"));
    EXPECT_TRUE(updater::composeUpdateUrl("LOCAL").endsWith("/Orvelle/LOCAL/appcast.xml"));
}

TEST_F(AppStateTest, LoadSettingsCopiesTheStore)
{
    loadSettings();
    EXPECT_EQ(AppState::openFilesWith, FileOpenType::openInApp);
    EXPECT_EQ(AppState::showNotificationOnCreate, true);
    EXPECT_EQ(AppState::allowFileOpenInDownloadDirectory, false);
    EXPECT_EQ(AppState::copyLocalPathOnMultiLink, true);
    EXPECT_EQ(AppState::anonymTelemetry, false);
    EXPECT_EQ(AppState::locale, (Locale{"en", "US"}));

    settings::setOpenFilesWith("openWithDialog");
    settings::setShowNotificationOnOpen(false);
    settings::setAnonymTelemetry(true);
    settings::prefs().setValue("localeLanguage", "es");
    loadSettings();
    EXPECT_EQ(AppState::openFilesWith, FileOpenType::openWithDialog);
    EXPECT_EQ(AppState::showNotificationOnOpen, false);
    EXPECT_EQ(AppState::anonymTelemetry, true);
    EXPECT_EQ(AppState::locale, (Locale{"es", ""}));
}

TEST_F(AppStateTest, LoadSettingsPropagatesAStoreFailure)
{
    settings::prefs().setValue("showNotificationOnCreate", "perhaps");
    EXPECT_THROW(loadSettings(), settings::SettingsTypeError);
}

TEST_F(AppStateTest, ResetRequestClearsOnlyTheRequestFields)
{
    AppState::appMode = AppMode::createLink;
    AppState::pathToUriList = {{"/a", "l1"}, {"/b", "l2"}, {"/c", "l3"}};
    AppState::openInParent = true;
    AppState::createdLinkText = "link";
    AppState::failedPathCount = 2;
    AppState::resolvedPath = "/x";
    AppState::windowShown = true;

    AppState::resetRequest();
    EXPECT_EQ(AppState::appMode, AppMode::launchUI);
    EXPECT_TRUE(AppState::pathToUriList.isEmpty());
    EXPECT_FALSE(AppState::openInParent);
    EXPECT_TRUE(AppState::createdLinkText.isEmpty());
    EXPECT_EQ(AppState::failedPathCount, 0);
    EXPECT_TRUE(AppState::resolvedPath.isEmpty());
    EXPECT_TRUE(AppState::windowShown);
}

}  // namespace
}  // namespace orvelle
