// The built binary on a Wayland desktop: a real compositor (sway, headless) of the test's own,
// with no X display in reach, so Qt's Wayland plug-in, wl-copy and wl-paste do the work.
#include "headless_compositor.h"
#include "orvelle/build_settings.h"
#include "orvelle_process.h"

#include <gmock/gmock.h>

namespace orvelle::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kSettingsShown = "The window shows the settings for a notification click";
constexpr const char* kNotOnClipboard = "The text was not put on the clipboard";

class WaylandSessionTest : public OrvelleProcessTest {
protected:
    void SetUp() override
    {
        OrvelleProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        compositor = std::make_unique<testing::HeadlessCompositor>(QStringLiteral(ORVELLE_SCRIPTS), compositorKind());
        const QString failure = compositor->start();
        if (!failure.isEmpty())
            GTEST_SKIP() << "no Wayland compositor: " << failure.toStdString();
        // What a Wayland desktop session gives its programs; without DISPLAY nothing falls back
        // to the test's X server.
        environmentOverrides.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor->waylandDisplay());
        environmentOverrides.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environmentRemovals << QStringLiteral("DISPLAY");
        // The leak checks of the sanitized build stay on, less what Qt's Wayland plug-in leaves
        // at the end of every process. Its window decorations' plug-in leaks too and is unloaded
        // before the check, so that no suppression can name it: sway draws the decorations.
        const QString leakOptions = qEnvironmentVariable("LSAN_OPTIONS");
        environmentOverrides.insert(QStringLiteral("LSAN_OPTIONS"),
                                    (leakOptions.isEmpty() ? QString() : leakOptions + QLatin1Char(':')) +
                                        QStringLiteral("suppressions=" WAYLAND_LEAK_SUPPRESSIONS));
        environmentOverrides.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"), QStringLiteral("1"));
    }

    QString paste() const
    {
        QProcess wlPaste;
        wlPaste.setProcessEnvironment(environment());
        wlPaste.start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
        EXPECT_TRUE(wlPaste.waitForFinished(kWaitMs));
        return QString::fromUtf8(wlPaste.readAllStandardOutput());
    }

    // The path a link of this machine carries in its payload, or empty for anything else.
    static QString linkedPath(const QString& link)
    {
        const QString prefix =
            QStringLiteral("https://") + QString::fromUtf8(build::kLinkHost) + QStringLiteral("/link?p=");
        if (!link.startsWith(prefix))
            return {};
        QString payload = link.mid(prefix.size());
        payload.replace(QStringLiteral("%3D"), QStringLiteral("="));
        return QString::fromUtf8(QByteArray::fromBase64(payload.toLatin1(), QByteArray::Base64UrlEncoding));
    }

    // Like a user who closes every notice at once: a keeper holding several leaves with the last.
    void dismissAllNotifications()
    {
        for (const auto& notification : notifications->notifications) notifications->dismiss(notification);
        for (const auto& notification : notifications->notifications) EXPECT_TRUE(waitUntilGone(notification.sender));
    }

    // A run without arguments and the window sway shows for it.
    QJsonObject openWindow(QProcess& process)
    {
        std::optional<QJsonObject> window;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (window = compositor->windowOf(process.processId())).has_value(); }, kWaitMs))
            << "no window appeared; the compositor says:\n"
            << compositor->log().toStdString();
        return window.value_or(QJsonObject());
    }

    bool focused(qint64 pid) const
    {
        const std::optional<QJsonObject> window = compositor->windowOf(pid);
        return window && window->value(QStringLiteral("focused")).toBool();
    }

    void closeAndFinish(QProcess& process)
    {
        compositor->message({QStringLiteral("[pid=%1]").arg(process.processId()), QStringLiteral("kill")});
        expectCleanExit(finish(process));
    }

    virtual testing::HeadlessCompositor::Kind compositorKind() const { return testing::HeadlessCompositor::Kind::Sway; }

    std::unique_ptr<testing::HeadlessCompositor> compositor;
};

TEST_F(WaylandSessionTest, AFinishedLinkRunLeavesItsLinkOnTheClipboardWithoutAWarning)
{
    for (const QString& name : {QStringLiteral("plan.txt"), QStringLiteral("notes.txt")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = makeFile(QStringLiteral("Documents/") + name);
        const OrvelleRun run = runOrvelle({file});
        expectCleanExit(run);
        // The second run's link replaces the first's: each run's helper really took the clipboard.
        EXPECT_EQ(linkedPath(paste()), QStringLiteral("{user}/Documents/") + name);
        EXPECT_THAT(logText(), Not(HasSubstr(kNotOnClipboard)));
        EXPECT_THAT(run.output.toStdString(), Not(HasSubstr(kNotOnClipboard)));
    }
    dismissAllNotifications();
}

TEST_F(WaylandSessionTest, ASecondStartActivatesTheOpenWindowWithItsLaunchersToken)
{
    auto first = start({});
    const QJsonObject window = openWindow(*first);
    EXPECT_EQ(window.value(QStringLiteral("app_id")).toString(), QStringLiteral("orvelle"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(first->processId()); }, kWaitMs));

    // The user works in another application, which the launcher is: it has the focus and asks
    // the compositor for the token it starts Orvelle with.
    QProcess launcher;
    launcher.setProcessEnvironment(environment());
    launcher.start(QStringLiteral(WAYLAND_LAUNCHER), {});
    ASSERT_TRUE(launcher.waitForStarted(kWaitMs));
    QByteArray token;
    while (!token.contains('\n') && launcher.waitForReadyRead(kWaitMs)) token += launcher.readAllStandardOutput();
    ASSERT_TRUE(token.endsWith('\n')) << launcher.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(launcher.processId()); }, kWaitMs));
    ASSERT_FALSE(focused(first->processId()));

    environmentOverrides.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromUtf8(token.trimmed()));
    expectCleanExit(runOrvelle({}));
    EXPECT_THAT(logText(), HasSubstr("Handed the request to the open window"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused(first->processId()); }, kWaitMs))
        << "the open window did not get the focus";
    EXPECT_EQ(compositor->windows().size(), 2);

    launcher.closeWriteChannel();
    EXPECT_TRUE(launcher.waitForFinished(kWaitMs));
    closeAndFinish(*first);
}

TEST_F(WaylandSessionTest, ANotificationClickReachesTheOpenWindow)
{
    auto first = start({});
    openWindow(*first);

    // A link whose file is a script: opening it only shows the file and says why, and the
    // click on that notice asks for the settings.
    const QString script = makeFile(QStringLiteral("tools/setup.sh"), "#!/bin/sh\ntouch ran\n");
    expectCleanExit(runOrvelle({script}));
    const QString link = paste();
    ASSERT_EQ(linkedPath(link), QStringLiteral("{user}/tools/setup.sh"));
    expectCleanExit(runOrvelle({link}));
    ASSERT_EQ(notifications->notifications.size(), 2);
    const auto notification = notifications->notifications.constLast();
    ASSERT_EQ(notification.summary, QStringLiteral("Executable file detected"));

    notifications->click(notification);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().find(kSettingsShown) != std::string::npos; }, kWaitMs))
        << logText();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(compositor->windows().size(), 1);
    dismissAllNotifications();
    closeAndFinish(*first);
}

// A compositor that gives a client in the background no way to the clipboard: Weston without
// input devices has no seat, so wl-copy and wl-paste fail at once.
class SeatlessWaylandTest : public WaylandSessionTest {
protected:
    testing::HeadlessCompositor::Kind compositorKind() const override
    {
        return testing::HeadlessCompositor::Kind::Weston;
    }
};

// A headless run has no display connection of its own to hold the text: the helper's failure
// leaves the link off the clipboard, the run says so once, and its notification does not claim
// the copy.
TEST_F(SeatlessWaylandTest, ALinkRunSaysOnceThatItsLinkIsNotOnTheClipboard)
{
    const QString file = makeFile(QStringLiteral("Documents/plan.txt"));
    expectCleanExit(runOrvelle({file}));
    const std::string log = logText();
    const std::size_t first = log.find(kNotOnClipboard);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(kNotOnClipboard, first + 1), std::string::npos) << log;
    EXPECT_THAT(log, HasSubstr("wl-copy failed"));
    // The link was made all the same, and the notification says where to find it.
    ASSERT_EQ(notifications->notifications.size(), 1);
    EXPECT_EQ(notifications->notifications.constFirst().summary, QStringLiteral("Web link not copied"));
}

}  // namespace
}  // namespace orvelle::e2e
