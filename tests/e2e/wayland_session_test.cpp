// The built binary on Wayland desktops: real compositors (sway, GNOME's Mutter, KDE's KWin, all
// headless) of the test's own, with no X display in reach, so Qt's Wayland plug-in, wl-copy and
// wl-paste do the work.
#include "headless_compositor.h"
#include "orvelle/build_settings.h"
#include "orvelle_process.h"

#include <QRegularExpression>

#include <algorithm>
#include <ostream>

#include <gmock/gmock.h>

namespace orvelle::testing {

// The compositor by name in the tests' names and messages.
void PrintTo(HeadlessCompositor::Kind kind, std::ostream* out)
{
    *out << HeadlessCompositor::nameOf(kind).toStdString();
}

}  // namespace orvelle::testing

namespace orvelle::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Kind = testing::HeadlessCompositor::Kind;

constexpr const char* kSettingsShown = "The window shows the settings for a notification click";
constexpr const char* kNotOnClipboard = "The text was not put on the clipboard";
constexpr const char* kHandedOver = "Handed the request to the open window";

// What a process's Wayland connection carried, as libwayland writes it with WAYLAND_DEBUG=client:
// its requests ("-> object.request(...)") and the compositor's events ("object.event(...)").
// It tells what the compositor did to a window where the compositor itself tells nobody (Mutter).
class WaylandTraffic {
public:
    explicit WaylandTraffic(QString text) : text_(std::move(text))
    {
        // The window's surface: the first that became a window (a later one is a menu's or a
        // tooltip's).
        static const QRegularExpression window(
            QStringLiteral(R"re(get_xdg_surface\(new id xdg_surface@\d+, (wl_surface@\d+)\))re"));
        surface_ = window.match(text_).captured(1);
    }

    // The compositor put the window on a screen.
    bool windowShown() const
    {
        return !surface_.isEmpty() && text_.contains(QRegularExpression(QRegularExpression::escape(surface_) +
                                                                        QStringLiteral(R"re(\.enter\(wl_output@)re")));
    }

    // The keyboard focus was given to the window last, not taken.
    bool windowFocused() const
    {
        if (surface_.isEmpty())
            return false;
        const QRegularExpression change(QStringLiteral(R"re(wl_keyboard@\d+\.(enter|leave)\(\d+, )re") +
                                        QRegularExpression::escape(surface_) + QStringLiteral("[,)]"));
        QString last;
        for (const QRegularExpressionMatch& match : change.globalMatch(text_)) last = match.captured(1);
        return last == QLatin1String("enter");
    }

    // The tokens with which the window asked to be activated.
    QStringList activationsOfWindow() const
    {
        return all(QStringLiteral(R"re(-> xdg_activation_v1@\d+\.activate\("([^"]*)", )re") +
                   QRegularExpression::escape(surface_) + QStringLiteral("\\)"));
    }

    // The tokens the compositor issued to this process.
    QStringList issuedTokens() const
    {
        return all(QStringLiteral(R"re(xdg_activation_token_v1@\d+\.done\("([^"]*)"\))re"));
    }

private:
    QStringList all(const QString& pattern) const
    {
        QStringList found;
        for (const QRegularExpressionMatch& match : QRegularExpression(pattern).globalMatch(text_))
            found << match.captured(1);
        return found;
    }

    QString text_;
    QString surface_;
};

// The test's launcher (tests/helpers/wayland_launcher.cpp): a window of its own, and the token it
// asks for at the first key typed in it.
class Launcher {
public:
    explicit Launcher(const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(WAYLAND_LAUNCHER), {});
    }
    ~Launcher()
    {
        close();
        if (!process_.waitForFinished(kWaitMs))
            process_.kill();
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    qint64 pid() const { return process_.processId(); }

    // Whether it said `line` (or "token ..." for "token") by now, waiting up to `timeoutMs`.
    bool said(const QString& line, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor(
            [&] {
                read();
                return std::any_of(lines_.cbegin(), lines_.cend(),
                                   [&](const QString& said) { return said.section(QLatin1Char(' '), 0, 0) == line; });
            },
            timeoutMs);
    }

    // What it said last of "focused" and "left": whether its window has the keyboard focus.
    bool focused()
    {
        read();
        for (auto line = lines_.crbegin(); line != lines_.crend(); ++line) {
            if (*line == QLatin1String("focused") || *line == QLatin1String("left"))
                return *line == QLatin1String("focused");
        }
        return false;
    }

    QString token()
    {
        read();
        for (const QString& line : lines_) {
            if (line.startsWith(QLatin1String("token ")))
                return line.mid(6);
        }
        return {};
    }

    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

    void close()
    {
        if (process_.state() != QProcess::NotRunning)
            process_.closeWriteChannel();
    }

    bool finished() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(kWaitMs); }

private:
    void read()
    {
        buffer_ += process_.readAllStandardOutput();
        while (buffer_.contains('\n')) {
            const qsizetype end = buffer_.indexOf('\n');
            lines_ << QString::fromUtf8(buffer_.left(end));
            buffer_.remove(0, end + 1);
        }
    }

    QProcess process_;
    QByteArray buffer_;
    QStringList lines_;
};

// A run on a Wayland desktop: the compositor of compositorKind(), the environment a desktop
// session gives its programs, and what the test needs to see of the windows.
class WaylandDesktopTest : public OrvelleProcessTest {
protected:
    virtual Kind compositorKind() const = 0;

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
        // to the test's X server, and without a token of the test's own a run has none.
        environmentOverrides.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor->waylandDisplay());
        environmentOverrides.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environmentRemovals << QStringLiteral("DISPLAY") << QStringLiteral("XDG_ACTIVATION_TOKEN");
        // The leak checks of the sanitized build stay on, less what Qt's Wayland plug-in leaves
        // at the end of every process. Its window decorations' plug-in leaks too and is unloaded
        // before the check, so that no suppression can name it: the compositor draws the
        // decorations, or none.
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

    std::unique_ptr<testing::HeadlessCompositor> compositor;
};

class WaylandSessionTest : public WaylandDesktopTest, public ::testing::WithParamInterface<Kind> {
protected:
    Kind compositorKind() const override { return GetParam(); }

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

    // A run without arguments, which shows the window; its Wayland traffic is kept for traffic().
    std::unique_ptr<QProcess> startWindow()
    {
        environmentOverrides.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        auto process = start({});
        environmentOverrides.remove(QStringLiteral("WAYLAND_DEBUG"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(*process); }, kWaitMs))
            << "no window appeared; the compositor says:\n"
            << compositor->log().toStdString();
        return process;
    }

    static WaylandTraffic traffic(const QProcess& window)
    {
        QFile output(window.property("output").toString());
        return WaylandTraffic(output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()) : QString());
    }

    // What the compositor says of the window, where it tells; what it told the window otherwise.
    bool shown(const QProcess& window) const
    {
        if (compositor->listsWindows())
            return compositor->windowOf(window.processId()).has_value();
        return traffic(window).windowShown();
    }

    bool focused(const QProcess& window) const
    {
        if (compositor->listsWindows())
            return compositorSays(window.processId(), "focused");
        return traffic(window).windowFocused();
    }

    bool compositorSays(qint64 pid, const char* property) const
    {
        const std::optional<QJsonObject> window = compositor->windowOf(pid);
        return window && window->value(QLatin1String(property)).toBool();
    }

    // The user types in the launcher's window until it has its token (the seat's keyboard comes
    // and goes with sway's typist, which the launcher may not have taken in time).
    QString typeUntilToken(Launcher& launcher)
    {
        for (int attempt = 0; attempt < 5 && launcher.token().isEmpty(); ++attempt) {
            const QString failure = compositor->pressKey(QStringLiteral(WAYLAND_FAKE_KEY));
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            if (!failure.isEmpty())
                break;
            launcher.said(QStringLiteral("token"), 3000);
        }
        return launcher.token();
    }

    // The launcher is up and has the focus the open window had.
    void launcherTakesTheFocus(Launcher& launcher, const QProcess& window)
    {
        ASSERT_TRUE(launcher.said(QStringLiteral("shown"))) << launcher.errors().toStdString();
        if (compositor->listsWindows()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return compositorSays(launcher.pid(), "focused"); }, kWaitMs));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.focused(); }, kWaitMs));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !focused(window); }, kWaitMs));
    }

    void closeAndFinish(QProcess& window)
    {
        // Mutter closes the focused window only.
        if (!compositor->listsWindows()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return focused(window); }, kWaitMs));
        }
        EXPECT_TRUE(compositor->closeWindowOf(window.processId()));
        expectCleanExit(finish(window));
    }
};

TEST_P(WaylandSessionTest, AFinishedLinkRunLeavesItsLinkOnTheClipboardWithoutAWarning)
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

TEST_P(WaylandSessionTest, ASecondStartActivatesTheOpenWindowWithItsLaunchersToken)
{
    auto window = startWindow();
    if (compositor->listsWindows()) {
        EXPECT_EQ(compositor->windowOf(window->processId())
                      .value_or(QJsonObject())
                      .value(QStringLiteral("app_id"))
                      .toString(),
                  QStringLiteral("orvelle"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(*window); }, kWaitMs));

    // The user works in another application, which the launcher is: it has the focus, and the
    // key the user types in it gives it the input serial it asks for the token with.
    Launcher launcher(environment());
    launcherTakesTheFocus(launcher, *window);
    const QString token = typeUntilToken(launcher);
    ASSERT_FALSE(token.isEmpty()) << launcher.errors().toStdString();

    environmentRemovals.removeAll(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    environmentOverrides.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
    expectCleanExit(runOrvelle({}));
    EXPECT_THAT(logText(), HasSubstr(kHandedOver));
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused(*window); }, kWaitMs)) << "the open window did not get the focus";
    EXPECT_EQ(traffic(*window).activationsOfWindow(), QStringList{token});
    if (compositor->listsWindows()) {
        EXPECT_EQ(compositor->windows().size(), 2);
    }

    launcher.close();
    EXPECT_TRUE(launcher.finished());
    closeAndFinish(*window);
}

// A start typed in a terminal has no token to give: the open window asks the compositor for one
// of its own and activates itself with it, and the compositor either gives it the focus or
// marks it as asking for attention (sway's "urgent", KWin's "demands attention").
TEST_P(WaylandSessionTest, ASecondStartWithoutATokenHasTheOpenWindowAskForActivation)
{
    auto window = startWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(*window); }, kWaitMs));
    Launcher launcher(environment());
    launcherTakesTheFocus(launcher, *window);
    ASSERT_TRUE(traffic(*window).activationsOfWindow().isEmpty());

    expectCleanExit(runOrvelle({}));
    EXPECT_THAT(logText(), HasSubstr(kHandedOver));
    // What the window asked: activation with a token the compositor issued to it.
    QStringList activations;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !(activations = traffic(*window).activationsOfWindow()).isEmpty(); }, kWaitMs))
        << "the window asked for no activation";
    ASSERT_EQ(activations.size(), 1);
    EXPECT_TRUE(traffic(*window).issuedTokens().contains(activations.constFirst()))
        << activations.constFirst().toStdString();
    // What the compositor made of it, where it tells.
    if (compositor->listsWindows()) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return compositorSays(window->processId(), "focused") || compositorSays(window->processId(), "urgent");
            },
            kWaitMs))
            << "the window is neither focused nor asking for attention";
    }

    launcher.close();
    EXPECT_TRUE(launcher.finished());
    closeAndFinish(*window);
}

TEST_P(WaylandSessionTest, ANotificationClickReachesTheOpenWindow)
{
    auto window = startWindow();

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
    EXPECT_EQ(window->state(), QProcess::Running);
    if (compositor->listsWindows()) {
        EXPECT_EQ(compositor->windows().size(), 1);
    }
    dismissAllNotifications();
    closeAndFinish(*window);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandSessionTest, ::testing::Values(Kind::Sway, Kind::Mutter, Kind::KWin),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return testing::HeadlessCompositor::nameOf(info.param).toStdString();
                         });

// A compositor that gives a client in the background no way to the clipboard: Weston without
// input devices has no seat, so wl-copy and wl-paste fail at once.
class SeatlessWaylandTest : public WaylandDesktopTest {
protected:
    Kind compositorKind() const override { return Kind::Weston; }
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
