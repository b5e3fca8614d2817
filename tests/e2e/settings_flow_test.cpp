// The settings page and the runs it governs, across processes: what the page changes is obeyed
// by the next headless run of the binary, and the notification of a blocked file leads to the
// page with the extension list.
#include "core/app/core.h"
#include "fakes/fake_path_service.h"
#include "core/models/app_state.h"
#include "orvelle_process.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"
#include "qt_printers.h"
#include "core/settings/settings.h"
#include "core/storage/history_store.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/main_window_content.h"
#include "ui/shell/navigation.h"
#include "ui/shell/root.h"
#include "ui/widgets/switch_button.h"
#include "wait_for.h"
#include "x11_windows.h"

#include <QRegularExpression>
#include <QUrl>

#include <gmock/gmock.h>

namespace orvelle::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class SettingsFlowTest : public OrvelleProcessTest {
protected:
    void TearDown() override
    {
        store_.reset();
        session_.reset();
        platform::ServiceRegistry::instance().clear();
        OrvelleProcessTest::TearDown();
    }

    // This user's stores, opened in the test process the way a window process opens them.
    void openTheUsersStores()
    {
        auto& registry = platform::ServiceRegistry::instance();
        registry.set<platform::PathService>(std::make_shared<RunPaths>(home(), supportFolder()));
        registry.set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile::current()));
        // A fresh state, as the window process starts with.
        session_.reset();
        Core::Options options;
        options.settings.iniPath = home() + QStringLiteral("/.config/Orvelle/Orvelle.conf");
        session_.emplace(std::move(options));
        loadSettings();
        store_ = testing::awaitTask(HistoryStore::create());
    }

    void closeTheUsersStores()
    {
        // Written out now, as a window process writes them before the next run starts.
        store_.reset();
        session_.reset();
    }

    QString createdLink()
    {
        openTheUsersStores();
        const QList<CreatedLink> links = store_->createdLinks();
        closeTheUsersStores();
        return links.isEmpty() ? QString() : links.first().createdLink.value_or(QString());
    }

    // The state a window process would hold, from when the stores are opened.
    std::optional<Core> session_;
    std::unique_ptr<HistoryStore> store_;

    QString linkMadeByARun(const QString& path)
    {
        expectCleanExit(runOrvelle({path}));
        takeDownNotifications();
        return createdLink();
    }
};

// The window's own page in this process, on the user's real stores: the binary's window shows
// the same widgets through the same notifier, and the store file is what every run reads.
TEST_F(SettingsFlowTest, TheOpenNotificationSwitchedOffOnThePageSilencesTheNextRun)
{
    writeSettings("openFilesWith=openInExplorer\n");
    const QString file = makeFile(QStringLiteral("Projects/plan.txt"));
    const QString link = linkMadeByARun(file);
    ASSERT_FALSE(link.isEmpty());
    // As it stands, a run that opens the link says so.
    expectCleanExit(runOrvelle({link}));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Success | Remote link opened")));
    takeDownNotifications();

    openTheUsersStores();
    {
        ui::MainWindowContent window(*session_, *store_);
        window.resize(800, 650);
        window.show();
        window.root()->select(ui::kSettingsIndex);
        auto* page = qobject_cast<ui::SettingsScreen*>(window.root()->screen());
        ASSERT_NE(page, nullptr);
        ui::SwitchButton* openNotification = page->switchFor(settings::kShowNotificationOnOpen);
        ASSERT_NE(openNotification, nullptr);
        EXPECT_EQ(openNotification->accessibleName(), QStringLiteral("Open notification"));
        ASSERT_TRUE(openNotification->isChecked());
        QTest::mouseClick(openNotification, Qt::LeftButton);
        EXPECT_FALSE(openNotification->isChecked());
        EXPECT_EQ(appState().showNotificationOnOpen, false);
    }
    closeTheUsersStores();

    fileManager->calls.clear();
    const OrvelleRun run = runOrvelle({link});
    expectCleanExit(run);
    // Opened as before, without a word.
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") +
                                                QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)));
    EXPECT_THAT(titlesAndBodies(), IsEmpty());
    EXPECT_THAT(notifications->calls, IsEmpty());
}

TEST_F(SettingsFlowTest, ClickingTheBlockedFilesNotificationOpensTheSettingsWithTheExtensionList)
{
    const QString script = makeFile(QStringLiteral("tools/setup.sh"), "#!/bin/sh\ntouch ran\n");
    const QString link = linkMadeByARun(script);
    ASSERT_FALSE(link.isEmpty());
    expectCleanExit(runOrvelle({link}));
    ASSERT_EQ(notifications->notifications.size(), 1);
    const auto notification = notifications->notifications.constFirst();
    ASSERT_EQ(notification.summary, QStringLiteral("Executable file detected"));

    const std::optional<qint64> started =
        runStartedByClick(notification, QStringLiteral("--notification-payload=action=navigateSettings"));
    ASSERT_TRUE(started);
    X11Display display;
    ASSERT_TRUE(display.isOpen());
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(windows = display.visibleWindowsOf(*started)).empty(); }, kWaitMs));

    // The window opened on the settings, and the first card holds the list the store keeps.
    const QRegularExpression listed(QStringLiteral("The settings list (\\d+) file extensions"));
    QRegularExpressionMatch match;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (match = listed.match(QString::fromStdString(logText()))).hasMatch(); }, kWaitMs))
        << logText();
    EXPECT_THAT(logText(), HasSubstr("The window shows the settings for a notification click"));
    display.requestClose(windows.front());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isAlive(*started); }, kWaitMs));

    openTheUsersStores();
    const qsizetype stored = store_->openWithFileExtensions().size();
    closeTheUsersStores();
    EXPECT_GT(stored, 0);
    EXPECT_EQ(match.captured(1).toLongLong(), stored);
}

}  // namespace
}  // namespace orvelle::e2e
