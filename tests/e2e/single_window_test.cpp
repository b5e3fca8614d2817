#include "orvelle_process.h"
#include "qt_printers.h"
#include "x11_windows.h"

#include <QElapsedTimer>

#include <gmock/gmock.h>

#include <algorithm>

namespace orvelle::e2e {
namespace {

using ::testing::HasSubstr;

constexpr const char* kSettingsShown = "The window shows the settings for a notification click";

// One window per desktop session: every test here is one user's session on the test display.
class SingleWindowTest : public OrvelleProcessTest {
protected:
    void SetUp() override
    {
        OrvelleProcessTest::SetUp();
        ASSERT_TRUE(display.isOpen());
    }

    // Starts a run without arguments and waits for its window.
    xcb_window_t openWindow(QProcess& process)
    {
        std::vector<xcb_window_t> windows;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(windows = display.visibleWindowsOf(process.processId())).empty(); },
                                    kWaitMs))
            << "no window appeared";
        return windows.empty() ? XCB_NONE : windows.front();
    }

    static void expectCleanExit(const OrvelleRun& run)
    {
        ASSERT_TRUE(run.finished) << run.output.toStdString();
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }

    void closeAndFinish(QProcess& process, xcb_window_t window)
    {
        display.requestClose(window);
        expectCleanExit(finish(process));
    }

    X11Display display;
};

TEST_F(SingleWindowTest, WithTheWindowOpenAnotherStartBringsItToTheFrontAndEnds)
{
    StartupMessages launcher;
    ASSERT_TRUE(launcher.isListening());
    // Started from the menu: showing the window ends that start.
    environmentOverrides.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("e2e-launcher-0_TIME0"));
    auto first = start({});
    const xcb_window_t window = openWindow(*first);
    ASSERT_NE(window, XCB_NONE);

    // The user works in another application meanwhile, which covers the window and has the focus.
    const xcb_window_t other = display.createFocusedWindow(XCB_CURRENT_TIME);
    ASSERT_EQ(display.focusedWindow(), other);
    // The launcher starts Orvelle again with a startup id of that moment.
    const xcb_timestamp_t now = display.serverTime(other);
    const QString secondStart = QStringLiteral("e2e-launcher-1_TIME%1").arg(now);
    environmentOverrides.insert(QStringLiteral("DESKTOP_STARTUP_ID"), secondStart);
    expectCleanExit(runOrvelle({}));

    EXPECT_TRUE(QTest::qWaitFor([&] { return display.focusedWindow() == window; }, kWaitMs))
        << "the open window did not get the focus";
    const std::vector<xcb_window_t> order = display.stackingOrder();
    const auto windowAt = std::find(order.begin(), order.end(), window);
    const auto otherAt = std::find(order.begin(), order.end(), other);
    EXPECT_GT(windowAt, otherAt) << "the open window was not raised above the other application";
    EXPECT_EQ(display.visibleWindowsOf(first->processId()).size(), 1u);
    EXPECT_THAT(logText(), HasSubstr("Handed the request to the open window"));
    // Each start's busy cursor ends once: the first's when its window showed, the second's when
    // the open window took its request.
    const QStringList ended{QStringLiteral("e2e-launcher-0_TIME0"), secondStart};
    EXPECT_EQ(launcher.removedIds(), ended);
    closeAndFinish(*first, window);
    EXPECT_EQ(launcher.removedIds(), ended);
}

TEST_F(SingleWindowTest, ANotificationClickForTheSettingsSelectsThemInTheOpenWindow)
{
    auto first = start({});
    const xcb_window_t window = openWindow(*first);
    ASSERT_NE(window, XCB_NONE);
    // What the keeper starts when its notification is clicked.
    expectCleanExit(runOrvelle({QStringLiteral("--notification-payload=action=navigateSettings")}));
    // Only a process with a window's content selects a screen, and the run that was clicked has
    // ended: the open window shows the settings now, once.
    const auto shown = [&] {
        const std::string log = logText();
        std::size_t count = 0;
        for (std::size_t at = log.find(kSettingsShown); at != std::string::npos; at = log.find(kSettingsShown, at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() > 0; }, kWaitMs)) << logText();
    EXPECT_EQ(shown(), 1u);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(display.visibleWindowsOf(first->processId()).size(), 1u);
    closeAndFinish(*first, window);
}

TEST_F(SingleWindowTest, TenStartsAtOnceLeaveOneWindowAndNoOtherProcess)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 10; ++i) runs.push_back(start({}));
    QProcess* windowRun = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int running = 0;
            for (auto& run : runs) {
                if (run->state() != QProcess::NotRunning) {
                    ++running;
                    windowRun = run.get();
                }
            }
            return running == 1;
        },
        kWaitMs))
        << "more than one run stayed";
    for (auto& run : runs) {
        if (run.get() != windowRun)
            expectCleanExit(finish(*run));
    }
    const xcb_window_t window = openWindow(*windowRun);
    ASSERT_NE(window, XCB_NONE);
    EXPECT_EQ(display.visibleWindowsOf(windowRun->processId()).size(), 1u);
    closeAndFinish(*windowRun, window);
}

TEST_F(SingleWindowTest, AKilledWindowProcessDoesNotHoldUpTheNextStart)
{
    auto killed = start({});
    ASSERT_NE(openWindow(*killed), XCB_NONE);
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(kWaitMs));

    auto next = start({});
    const xcb_window_t window = openWindow(*next);
    ASSERT_NE(window, XCB_NONE);
    // The next window took over the dead one's place: a later start reaches it instead of
    // opening a window of its own once it gives up on the dead one.
    expectCleanExit(runOrvelle({}));
    EXPECT_THAT(logText(), HasSubstr("Handed the request to the open window"));
    EXPECT_EQ(display.visibleWindowsOf(next->processId()).size(), 1u);
    closeAndFinish(*next, window);
}

}  // namespace
}  // namespace orvelle::e2e
