#include "orvelle_process.h"
#include "platform/platform_profile.h"
#include "platform/runtime/plugin_registry.h"
#include "platform/testing/fake_path_service.h"
#include "qt_printers.h"
#include "services/history_store.h"
#include "wait_for.h"
#include "x11_windows.h"

#include <QUrl>

#include <gmock/gmock.h>

namespace orvelle::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const QString kPayloadArgument = QStringLiteral("--notification-payload=action=navigateSettings");

// The history database of the runs, read the way the application reads it.
class RunPaths : public platform::testing::FakePathService {
public:
    RunPaths(QString home, QString support) : FakePathService(home), support_(std::move(support)) {}
    QString supportFolder() const override { return support_; }

private:
    QString support_;
};

class OrvelleRunTest : public OrvelleProcessTest {
protected:
    void TearDown() override
    {
        historyStore.reset();
        platform::PluginRegistry::instance().clear();
        OrvelleProcessTest::TearDown();
    }

    QStringList createdLinks()
    {
        auto& registry = platform::PluginRegistry::instance();
        registry.set<platform::PathService>(std::make_shared<RunPaths>(home(), supportFolder()));
        registry.set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile::current()));
        testing::awaitTask(HistoryStore::create());
        QStringList links;
        for (const CreatedLink& link : historyStore->createdLinks()) links << link.createdLink.value_or(QString());
        historyStore.reset();
        return links;
    }

    static void expectCleanExit(const OrvelleRun& run)
    {
        ASSERT_TRUE(run.finished) << "orvelle did not end; its output:\n" << run.output.toStdString();
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }

    QStringList titlesAndBodies() const
    {
        QStringList shown;
        for (const auto& notification : notifications->notifications)
            shown << notification.summary + QStringLiteral(" | ") + notification.body;
        return shown;
    }

    // Makes the link of `path` with a run of its own and takes its notification down.
    QString linkMadeByARun(const QString& path)
    {
        const OrvelleRun run = runOrvelle({path});
        expectCleanExit(run);
        const QStringList links = createdLinks();
        EXPECT_EQ(links.size(), 1);
        for (const auto& notification : notifications->notifications) {
            notifications->dismiss(notification);
            waitUntilGone(notification.sender);
        }
        notifications->notifications.clear();
        notifications->calls.clear();
        return links.value(0);
    }

    static QString fileUri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }
};

TEST_F(OrvelleRunTest, OnePathMakesOneLinkNotifiesAndEnds)
{
    const QString file = makeFile(QStringLiteral("Documents/Q3 report.txt"));
    const OrvelleRun run = runOrvelle({file});
    expectCleanExit(run);

    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Web link created | Link copied to clipboard")));
    EXPECT_EQ(notifications->notifications.constFirst().appName, QStringLiteral("Orvelle"));
    const QStringList links = createdLinks();
    ASSERT_EQ(links.size(), 1);
    EXPECT_THAT(links.first().toStdString(), StartsWith("https://orvelle.app/link?p="));
    EXPECT_THAT(logText(), Not(HasSubstr("Error during")));
    // A headless run never shows its window and asks nothing of the file manager.
    EXPECT_THAT(fileManager->calls, IsEmpty());
}

TEST_F(OrvelleRunTest, AnUnreachableDisplayDoesNotStopTheWork)
{
    environmentOverrides.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987"));
    const QString file = makeFile(QStringLiteral("Documents/plan.txt"));
    expectCleanExit(runOrvelle({file}));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Web link created | Link copied to clipboard")));
    EXPECT_EQ(createdLinks().size(), 1);

    // The window cannot be shown anywhere: the run says so and ends instead of waiting unseen.
    expectCleanExit(runOrvelle({}));
    EXPECT_THAT(logText(), HasSubstr("[E] No display to show the window on, exiting"));
}

TEST_F(OrvelleRunTest, ThreePathsWithOneMissingCopyTwoLinksAndCountTheFailure)
{
    const QString a = makeFile(QStringLiteral("a.txt"));
    const QString c = makeFile(QStringLiteral("c.txt"));
    const OrvelleRun run = runOrvelle({c, home() + QStringLiteral("/missing.txt"), a});
    expectCleanExit(run);

    EXPECT_THAT(titlesAndBodies(),
                ElementsAre(QStringLiteral("Web links created | 2 Links copied to clipboard. 1 Link(s) failed.")));
    // Several links at once are not kept in the history.
    EXPECT_THAT(createdLinks(), IsEmpty());
}

TEST_F(OrvelleRunTest, TheLanguageSettingChangesTheNotification)
{
    writeSettings("localeLanguage=es\n");
    const OrvelleRun run = runOrvelle({makeFile(QStringLiteral("nota.txt"))});
    expectCleanExit(run);
    EXPECT_THAT(titlesAndBodies(),
                ElementsAre(QStringLiteral("Enlace web creado | Enlace copiado en el portapapeles")));
}

TEST_F(OrvelleRunTest, ALinkThatResolvesIsShownInTheFileManager)
{
    writeSettings("openFilesWith=openInExplorer\n");
    const QString file = makeFile(QStringLiteral("Projects/plan #2.txt"));
    const QString link = linkMadeByARun(file);
    ASSERT_FALSE(link.isEmpty());

    const OrvelleRun run = runOrvelle({link});
    expectCleanExit(run);
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(file)));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Success | Remote link opened")));
}

TEST_F(OrvelleRunTest, ABlockedExtensionIsOnlyRevealedAndItsNotificationClickOpensOrvelle)
{
    const QString script = makeFile(QStringLiteral("tools/setup.sh"), "#!/bin/sh\ntouch ran\n");
    const QString link = linkMadeByARun(script);
    ASSERT_FALSE(link.isEmpty());

    const OrvelleRun run = runOrvelle({link});
    expectCleanExit(run);
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(script)));
    ASSERT_EQ(notifications->notifications.size(), 1);
    const auto notification = notifications->notifications.constFirst();
    EXPECT_EQ(notification.summary, QStringLiteral("Executable file detected"));
    EXPECT_EQ(notification.body, QStringLiteral("setup.sh cannot be opened directly. Click to change this behavior "
                                                "in the Orvelle settings"));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/tools/ran")));

    // The run is over; its notification is still up, and clicking it starts Orvelle again with
    // the notification's payload, which opens a window.
    notifications->click(notification);
    std::optional<qint64> started;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (started = findOrvelleWith(kPayloadArgument)).has_value(); }, kWaitMs))
        << "no orvelle process was started with " << kPayloadArgument.toStdString();
    adopt(*started);
    X11Display display;
    ASSERT_TRUE(display.isOpen());
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(windows = display.visibleWindowsOf(*started)).empty(); }, kWaitMs));
    display.requestClose(windows.front());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isAlive(*started); }, kWaitMs));
    // The payload reached the window's notification callback, which opened the settings.
    EXPECT_THAT(logText(), HasSubstr("Notification click opens the settings"));
}

TEST_F(OrvelleRunTest, UnknownOptionsAndForcedCrashesAreLoggedAndEndQuietly)
{
    struct Case {
        QStringList arguments;
        std::string logged;
    };
    const Case cases[] = {
        {{QStringLiteral("--no-such-option"), makeFile(QStringLiteral("a.txt"))}, "Error during _parseArgs with "},
        {{QStringLiteral("--forceCrash")}, "Error during _parseArgs with Forced crash for testing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const OrvelleRun run = runOrvelle(c.arguments);
        expectCleanExit(run);
        const std::string log = logText();
        EXPECT_THAT(log, HasSubstr(c.logged));
        EXPECT_THAT(log, HasSubstr("\nstackTrace: "));
    }
    EXPECT_THAT(logText(), HasSubstr("no-such-option"));
    EXPECT_THAT(notifications->notifications, IsEmpty());
    EXPECT_THAT(createdLinks(), IsEmpty());
}

TEST_F(OrvelleRunTest, TheInstallerHookEndsWithoutTouchingTheNotificationService)
{
    const OrvelleRun run = runOrvelle({QStringLiteral("--squirrel-install"), QStringLiteral("x")});
    expectCleanExit(run);
    EXPECT_THAT(logText(), HasSubstr("squirrel install called"));
    EXPECT_THAT(notifications->calls, IsEmpty());
}

TEST_F(OrvelleRunTest, WithoutArgumentsACentredWindowOfAtLeast800By650Opens)
{
    X11Display display;
    ASSERT_TRUE(display.isOpen());
    auto process = start({});
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(windows = display.visibleWindowsOf(process->processId())).empty() || !process->processId(); },
        kWaitMs))
        << "no window appeared";
    ASSERT_EQ(windows.size(), 1u);
    const xcb_window_t window = windows.front();
    // Qt maps first and places a moment later: wait for the geometry the window settles on.
    const QSize screen = display.screenSize();
    const QRect expected(QPoint((screen.width() - 800) / 2, (screen.height() - 650) / 2), QSize(800, 650));
    QRect geometry;
    (void)QTest::qWaitFor([&] { return (geometry = display.geometry(window)) == expected; }, 5000);
    EXPECT_EQ(geometry.size(), QSize(800, 650));
    EXPECT_LE(std::abs(geometry.center().x() - screen.width() / 2), 1);
    EXPECT_LE(std::abs(geometry.center().y() - screen.height() / 2), 1);
    // Window managers do not let the user make it smaller than this.
    EXPECT_EQ(display.minimumSizeHint(window), std::optional<QSize>(QSize(800, 650)));
    EXPECT_THAT(notifications->calls, Not(::testing::Contains(QStringLiteral("Notify"))));

    // The close button ends the process, with status 0.
    display.requestClose(window);
    expectCleanExit(finish(*process));
}

}  // namespace
}  // namespace orvelle::e2e
