// The Linux clipboard: which helper serves a copied text after the run, and, against a real X
// server without a clipboard manager, that a finished run's link still pastes.
#include "platform/linux/clipboard/persistent_clipboard.h"
#include "orvelle/build_settings.h"
#include "platform/diagnostics.h"
#include "platform/runtime/display_choice.h"
#include "platform/runtime/qprocess_runner.h"
#include "fakes/recording_process_runner.h"
#include "private_x_server.h"
#include "wait_for.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace orvelle::platform {
namespace {

using namespace std::chrono_literals;
using testing::RecordingProcessRunner;

constexpr char kLink[] = "https://orvelle.app/link?f=pl%25C3%25A4n.txt&p=L3tob21lfS9wbMOkbi50eHQ%3D";

ProcessResult output(const QByteArray& standardOutput, int exitCode = 0)
{
    ProcessResult result;
    result.exitCode = exitCode;
    result.standardOutput = standardOutput;
    return result;
}

class PersistentClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        diagnostics::setWarningSink([this](const QString& message) { warnings.append(message); });
    }
    void TearDown() override { diagnostics::setWarningSink({}); }

    PersistentClipboard make(QString platform, bool managerRuns = false,
                             QStringList installed = {"xclip", "wl-copy", "wl-paste"})
    {
        PersistentClipboard::Options options;
        options.platformName = [platform] { return platform; };
        options.clipboardManagerRuns = [managerRuns] { return managerRuns; };
        options.findProgram = [installed](const QString& name) {
            return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        };
        options.environmentVariable = [this](const char* name) { return environment[name]; };
        options.takeOverTimeout = 200ms;
        options.takeOverPollInterval = 5ms;
        options.ownsClipboard = [this] { return ownsClipboard; };
        options.handOverDelay = handOverDelay;
        return PersistentClipboard(runner, options);
    }

    QString inProcessText() const { return QGuiApplication::clipboard()->text(); }

    std::shared_ptr<RecordingProcessRunner> runner = std::make_shared<RecordingProcessRunner>();
    std::map<std::string, QString> environment{{"DISPLAY", ":7"}};
    QStringList warnings;
    // Whether a helper has taken the clipboard from this process (the offscreen platform of
    // these tests has no other clients).
    bool ownsClipboard = false;
    // Long enough that only settle() starts a helper, unless a test says otherwise.
    std::chrono::milliseconds handOverDelay = 1h;
};

TEST_F(PersistentClipboardTest, TheHelperFollowsTheDisplayServerQtTalksTo)
{
    struct Case {
        QString platform;
        QString display;
        QString waylandDisplay;
        QStringList programs;
    };
    const QList<Case> cases = {
        {"xcb", ":0", "", {"xclip"}},
        {"xcb", ":0", "wayland-0", {"xclip", "wl-copy"}},
        {"wayland", ":0", "wayland-0", {"wl-copy", "xclip"}},
        {"wayland", "", "wayland-0", {"wl-copy"}},
        {"xcb", "", "", {}},
        {"offscreen", ":0", "wayland-0", {}},
        {"minimal", ":0", "", {}},
    };
    for (const Case& c : cases) {
        environment = {{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.waylandDisplay}};
        QStringList programs;
        for (const auto& helper : make(c.platform).helpersToTry()) programs.append(helper.copyProgram);
        EXPECT_EQ(programs, c.programs) << c.platform.toStdString() << " " << c.display.toStdString() << " "
                                        << c.waylandDisplay.toStdString();
    }
}

TEST_F(PersistentClipboardTest, XclipGetsTheTextOnItsInputAndTheCopyEndsOnceAPasteReturnsIt)
{
    const QString link = QString::fromUtf8(kLink);
    runner->queueExitCode(0);
    // The helper's claim reaches the server a little after the helper went to the background.
    runner->queueResult(output("before"));
    runner->queueResult(output(link.toUtf8()));
    auto clipboard = make("xcb");
    orvelle::testing::awaitTask(clipboard.setText(link));
    // A paste gets the text at once, while the helper is still on its way.
    EXPECT_EQ(inProcessText(), link);
    orvelle::testing::awaitTask(clipboard.settle());

    ASSERT_EQ(runner->calls().size(), 3);
    const auto& copy = runner->calls()[0];
    EXPECT_EQ(copy.program, "/usr/bin/xclip");
    EXPECT_EQ(copy.arguments, (QStringList{"-selection", "clipboard", "-in"}));
    EXPECT_EQ(copy.standardInput, std::optional(link.toUtf8()));
    for (const auto& paste : runner->calls().mid(1)) {
        EXPECT_EQ(paste.arguments, (QStringList{"-selection", "clipboard", "-out"}));
        EXPECT_FALSE(paste.arguments.join(' ').contains("link"));
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(PersistentClipboardTest, APasteOfOurOwnTextIsNoProofThatTheHelperTookIt)
{
    ownsClipboard = true;
    runner->queueExitCode(0);
    for (int i = 0; i < 1000; ++i) runner->queueResult(output("text"));
    auto clipboard = make("xcb");
    orvelle::testing::awaitTask(clipboard.setText("text"));
    orvelle::testing::awaitTask(clipboard.settle());

    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("did not take the clipboard in time")) << warnings[0].toStdString();
}

TEST_F(PersistentClipboardTest, TheHandOverWaitsForTheEndOfTheRunAndTakesOnlyTheLatestCopy)
{
    runner->queueExitCode(0);
    runner->queueResult(output("third"));
    auto clipboard = make("xcb");
    for (const char* text : {"first", "second", "third"}) orvelle::testing::awaitTask(clipboard.setText(text));
    // Nothing started while the run is busy.
    EXPECT_TRUE(runner->calls().isEmpty());
    EXPECT_EQ(inProcessText(), "third");
    orvelle::testing::awaitTask(clipboard.settle());

    ASSERT_EQ(runner->calls().size(), 2);
    EXPECT_EQ(runner->calls()[0].standardInput, std::optional(QByteArray("third")));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(PersistentClipboardTest, AProcessThatStaysHandsTheTextOverByItself)
{
    runner->queueExitCode(0);
    runner->queueResult(output("text"));
    handOverDelay = 10ms;
    auto clipboard = make("xcb");
    orvelle::testing::awaitTask(clipboard.setText("text"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runner->calls().size() == 2; }, 5000));
    EXPECT_EQ(runner->calls()[0].standardInput, std::optional(QByteArray("text")));
    orvelle::testing::awaitTask(clipboard.settle());
    EXPECT_EQ(runner->calls().size(), 2);
}

TEST_F(PersistentClipboardTest, OnWaylandWlCopyServesAndXclipStandsInWhenItFails)
{
    environment = {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}};
    runner->queueExitCode(1);  // wl-copy: the compositor refused
    runner->queueExitCode(0);  // xclip
    runner->queueResult(output("text"));
    auto clipboard = make("wayland");
    orvelle::testing::awaitTask(clipboard.setText("text"));
    orvelle::testing::awaitTask(clipboard.settle());

    ASSERT_EQ(runner->calls().size(), 3);
    EXPECT_EQ(runner->calls()[0].program, "/usr/bin/wl-copy");
    EXPECT_EQ(runner->calls()[0].standardInput, std::optional(QByteArray("text")));
    EXPECT_EQ(runner->calls()[1].program, "/usr/bin/xclip");
    EXPECT_EQ(runner->calls()[2].program, "/usr/bin/xclip");
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ClipboardHandOverJudgeTest, APasteSaysWhetherTheHelperServesTheText)
{
    using HandOver = ClipboardHandOver::Verdict;
    constexpr std::optional<bool> kUnknown = std::nullopt;
    struct Case {
        const char* name;
        bool read;
        bool sameText;
        std::optional<bool> owns;
        bool late;
        HandOver expected;
    };
    const Case cases[] = {
        {"our text, and we lost the clipboard", true, true, false, false, HandOver::Served},
        {"our text, and nobody can say who owns it", true, true, kUnknown, false, HandOver::Served},
        {"our text, still from this process", true, true, true, false, HandOver::Waiting},
        {"our text, still from this process at the end", true, true, true, true, HandOver::NotTaken},
        {"another text, the helper still on its way", true, false, kUnknown, false, HandOver::Waiting},
        {"another text at the end", true, false, false, true, HandOver::NotTaken},
        {"another text at the end, owner unknown", true, false, kUnknown, true, HandOver::NotTaken},
        {"nothing readable yet", false, false, kUnknown, false, HandOver::Waiting},
        {"nothing readable at the end", false, false, kUnknown, true, HandOver::Unreadable},
        {"nothing readable at the end, still ours", false, false, true, true, HandOver::Unreadable},
    };
    for (const Case& c : cases) {
        ClipboardHandOver::Paste paste;
        paste.read = c.read;
        paste.sameText = c.sameText;
        paste.ownsClipboard = c.owns;
        paste.late = c.late;
        EXPECT_EQ(ClipboardHandOver::judge(paste), c.expected) << c.name;
    }
}

// Qt on Wayland says it owns the clipboard as long as the process lasts: the compositor ignored
// its claim, made without an input event, and never said so.
TEST_F(PersistentClipboardTest, OnWaylandTheHandOverEndsOnceWlPasteReturnsTheTextWhateverQtSays)
{
    environment = {{"WAYLAND_DISPLAY", "wayland-0"}};
    ownsClipboard = true;
    struct Case {
        const char* name;
        QList<QByteArray> pastes;
        int calls;
    };
    const Case cases[] = {
        {"served at once", {"text"}, 2},
        {"the helper's claim arrives a little later", {"before", "before", "text"}, 4},
    };
    for (const Case& c : cases) {
        runner = std::make_shared<RecordingProcessRunner>();
        runner->queueExitCode(0);
        for (const QByteArray& pasted : c.pastes) runner->queueResult(output(pasted));
        // Anything after the helper serves would be a paste too many or a failed one.
        for (int i = 0; i < 1000; ++i) runner->queueExitCode(1);
        warnings.clear();
        auto clipboard = make("wayland");
        orvelle::testing::awaitTask(clipboard.setText("text"));
        // From here on, this process must not claim the clipboard again: that would take it
        // back from the helper for a process about to end.
        QSignalSpy claims(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        orvelle::testing::awaitTask(clipboard.settle());

        EXPECT_EQ(runner->calls().size(), c.calls) << c.name;
        EXPECT_EQ(runner->calls().value(0).program, "/usr/bin/wl-copy") << c.name;
        for (const auto& paste : runner->calls().mid(1)) EXPECT_EQ(paste.program, "/usr/bin/wl-paste") << c.name;
        EXPECT_TRUE(warnings.isEmpty()) << c.name << ": " << warnings.join(' ').toStdString();
        EXPECT_EQ(claims.count(), 0) << c.name;
    }
}

TEST_F(PersistentClipboardTest, WithoutAWorkingHelperTheTextStaysInProcessWithAWarning)
{
    struct Case {
        const char* name;
        QStringList installed;
        std::function<void(RecordingProcessRunner&)> script;
        const char* reason;
    };
    const QList<Case> cases = {
        {"not installed", {}, [](RecordingProcessRunner&) {}, "xclip is not installed"},
        {"cannot start", {"xclip"}, [](RecordingProcessRunner& r) { r.queueStartFailure(); }, "cannot start"},
        {"fails", {"xclip"}, [](RecordingProcessRunner& r) { r.queueExitCode(1); }, "failed with status 1"},
        {"never takes the clipboard",
         {"xclip"},
         [](RecordingProcessRunner& r) {
             r.queueExitCode(0);
             for (int i = 0; i < 1000; ++i) r.queueResult(output("someone else's"));
         },
         "did not take the clipboard in time"},
    };
    for (const Case& c : cases) {
        runner = std::make_shared<RecordingProcessRunner>();
        c.script(*runner);
        warnings.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        auto clipboard = make("xcb", false, c.installed);
        // Qt's clipboard has the text; the helper's trouble comes later, at the hand-over.
        EXPECT_TRUE(orvelle::testing::awaitTask(clipboard.setText("text"))) << c.name;
        orvelle::testing::awaitTask(clipboard.settle());

        EXPECT_EQ(inProcessText(), "text") << c.name;
        EXPECT_EQ(clipboard.text(), "text") << c.name;
        ASSERT_EQ(warnings.size(), 1) << c.name;
        EXPECT_TRUE(warnings[0].contains(QString::fromUtf8(c.reason))) << c.name << ": " << warnings[0].toStdString();
    }
}

TEST_F(PersistentClipboardTest, AHelperWhoseClipboardCannotBeReadBackIsTrustedWithAWarning)
{
    runner->queueExitCode(0);
    for (int i = 0; i < 1000; ++i) runner->queueExitCode(1);
    auto clipboard = make("xcb");
    orvelle::testing::awaitTask(clipboard.setText("text"));
    orvelle::testing::awaitTask(clipboard.settle());

    EXPECT_GT(runner->calls().size(), 2);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("cannot read the clipboard")) << warnings[0].toStdString();
}

TEST(ProcessRunnerInputTest, TheProgramReadsTheGivenInputToItsEnd)
{
    QProcessRunner runner;
    const QByteArray input = QByteArray("https://orvelle.app/link?p=a%3D\n").repeated(20000);
    ProcessOptions options;
    options.standardInput = input;
    options.timeout = 30s;
    const ProcessResult result = orvelle::testing::awaitTask(runner.run("cat", {}, options));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput.size(), input.size());
    EXPECT_EQ(result.standardOutput, input);
}

// A headless run's choice of Qt's plain event dispatcher is its own: the programs it starts get
// their environment without it, unless whoever started the run had set it.
TEST(OwnEnvironmentTest, ProgramsDoNotInheritTheRunsOwnEventDispatcherChoice)
{
    QProcessRunner runner;
    ProcessOptions options;
    options.timeout = 30s;
    const auto childSees = [&] {
        return orvelle::testing::awaitTask(runner.run("sh", {"-c", "printf %s \"${QT_NO_GLIB-unset}\""}, options))
            .standardOutput;
    };
    qunsetenv("QT_NO_GLIB");
    preferPlainEventDispatcher();
    EXPECT_EQ(qgetenv("QT_NO_GLIB"), "1");
    EXPECT_TRUE(isOwnVariable("QT_NO_GLIB=1"));
    EXPECT_EQ(childSees(), "unset");
    withdrawOwnVariables();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_NO_GLIB"));

    qputenv("QT_NO_GLIB", "1");
    preferPlainEventDispatcher();
    EXPECT_FALSE(isOwnVariable("QT_NO_GLIB=1"));
    EXPECT_EQ(childSees(), "1");
    qunsetenv("QT_NO_GLIB");
}

TEST_F(PersistentClipboardTest, TheTextStaysInProcessWhenAManagerTakesItAtTheEndOrThereIsNoDisplay)
{
    auto managed = make("xcb", true);
    orvelle::testing::awaitTask(managed.setText("managed"));
    orvelle::testing::awaitTask(managed.settle());
    EXPECT_EQ(inProcessText(), "managed");

    auto offscreen = make("offscreen");
    orvelle::testing::awaitTask(offscreen.setText("offscreen"));
    orvelle::testing::awaitTask(offscreen.settle());
    EXPECT_EQ(offscreen.text(), "offscreen");

    EXPECT_TRUE(runner->calls().isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}

class ClipboardAfterTheRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(x_.start());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            variables.remove(QString::fromLatin1(name));
        variables.insert("DISPLAY", x_.display());
        variables.insert("HOME", home_.path());
        variables.insert("USER", "user2");
        // No notification server: the run logs the failed notification and ends.
        variables.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home_.filePath("no-bus"));
        // Inherited by every helper the run starts, so the test can tell its own.
        variables.insert("ORVELLE_CLIPBOARD_TEST", marker_);
        return variables;
    }

    // A headless run that links one file, copies the link and ends.
    void copyLinkOf(const QString& name)
    {
        const QString path = documentPath(name);
        QDir().mkpath(home_.filePath("Documents"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();

        QProcess run;
        run.setProcessEnvironment(environment());
        run.start(QStringLiteral(ORVELLE_BINARY), {path});
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    }

    QString paste() const
    {
        QProcess xclip;
        xclip.setProcessEnvironment(environment());
        xclip.start(QStringLiteral("xclip"), {"-out", "-selection", "clipboard"});
        EXPECT_TRUE(xclip.waitForFinished(10000));
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

    // Live xclip processes started for this test.
    int helpersServing() const
    {
        int count = 0;
        const QByteArray tag = "ORVELLE_CLIPBOARD_TEST=" + marker_.toUtf8();
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm("/proc/" + pid + "/comm");
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "xclip")
                continue;
            QFile variables("/proc/" + pid + "/environ");
            // An ended process that nobody reaped yet has no environment to read.
            if (variables.open(QIODevice::ReadOnly) && variables.readAll().split('\0').contains(tag))
                ++count;
        }
        return count;
    }

    // The path a link of this machine carries in its payload, or empty for anything else.
    static QString linkedPath(const QString& link)
    {
        const QString prefix = "https://" + QString::fromUtf8(build::kLinkHost) + "/link?p=";
        if (!link.startsWith(prefix))
            return {};
        QString payload = link.mid(prefix.size());
        payload.replace("%3D", "=");
        return QString::fromUtf8(QByteArray::fromBase64(payload.toLatin1(), QByteArray::Base64UrlEncoding));
    }

    QString documentPath(const QString& name) const { return home_.filePath("Documents/" + name); }
    // The run's own home is its user's, so its links name the file under the home placeholder.
    static QString portablePath(const QString& name) { return "{user}/Documents/" + name; }

private:
    QTemporaryDir home_;
    orvelle::testing::PrivateXServer x_;
    QString marker_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(ClipboardAfterTheRunTest, AFinishedRunsLinkStillPastesAndTheNextCopyReplacesItsHelper)
{
    copyLinkOf("plan-first.txt");
    EXPECT_EQ(linkedPath(paste()), portablePath("plan-first.txt"));
    EXPECT_EQ(helpersServing(), 1);

    copyLinkOf("notes-second.txt");
    EXPECT_EQ(linkedPath(paste()), portablePath("notes-second.txt"));
    // The first helper lost the clipboard and left: helpers do not pile up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return helpersServing() == 1; }, 10000)) << helpersServing();
}

// A headless run has no clipboard of its own that a manager could take over at its end: its
// helper serves the link whether or not a clipboard manager runs.
TEST_F(ClipboardAfterTheRunTest, WithAClipboardManagerAHeadlessRunsHelperStillServesTheLink)
{
    QProcess manager;
    manager.setProcessEnvironment(environment());
    manager.start(QStringLiteral(FAKE_CLIPBOARD_MANAGER));
    QByteArray said;
    while (!said.contains("ready") && manager.waitForReadyRead(20000)) said += manager.readAllStandardOutput();
    ASSERT_TRUE(said.contains("ready"));

    copyLinkOf("plan-managed.txt");
    EXPECT_EQ(linkedPath(paste()), portablePath("plan-managed.txt"));
    EXPECT_EQ(helpersServing(), 1);
    manager.kill();
    manager.waitForFinished(5000);
}

}  // namespace
}  // namespace orvelle::platform
