// The clipboard of a run without a display connection: the text goes to xclip or wl-copy on
// their standard input, and pastes by other processes return it after the copying process has
// ended. Against a real X server of the test's own and the real helpers.
#include "platform/linux/clipboard/helper_clipboard.h"
#include "fakes/recording_process_runner.h"
#include "headless_compositor.h"
#include "platform/diagnostics.h"
#include "platform/runtime/qprocess_runner.h"
#include "private_x_server.h"
#include "scoped_variable.h"
#include "wait_for.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <list>
#include <map>
#include <ostream>

namespace orvelle::platform {
namespace {

using namespace std::chrono_literals;
using orvelle::testing::awaitTask;
using orvelle::testing::ScopedVariable;
using Outcome = HelperClipboard::Result::Outcome;

}  // namespace

// For gtest's messages: the outcome by name.
void PrintTo(HelperClipboard::Result::Outcome outcome, std::ostream* out)
{
    constexpr const char* kNames[] = {"Copied", "Unverified", "NoDisplayServer", "NoHelper", "Failed"};
    *out << kNames[static_cast<int>(outcome)];
}

namespace {

constexpr char kChildTextFile[] = "ORVELLE_HELPER_CLIPBOARD_TEXT_FILE";
constexpr char kMarker[] = "ORVELLE_HELPER_CLIPBOARD_TEST";

// The copying process of the tests below: this test binary started again to run only this
// test, which copies the text in the named file with the clipboard's defaults, as a headless run
// would, prints how it went and ends.
TEST(HelperClipboardChild, DISABLED_CopiesTheTextOfTheGivenFile)
{
    QFile file(qEnvironmentVariable(kChildTextFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Qt's platform is the test application's; the run it stands for has none.
    qunsetenv("QT_QPA_PLATFORM");
    HelperClipboard clipboard(std::make_shared<QProcessRunner>());
    const bool onClipboard = awaitTask(clipboard.setText(text));
    ASSERT_TRUE(clipboard.lastResult());
    // The answer the caller gets is the copy's outcome, which the parent reads below.
    EXPECT_EQ(onClipboard, clipboard.lastResult()->onClipboard());
    std::printf("outcome %d: %s\n", static_cast<int>(clipboard.lastResult()->outcome),
                qPrintable(clipboard.lastResult()->message()));
    awaitTask(clipboard.settle());
}

class HelperClipboardOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(x.start());
        diagnostics::setWarningSink([this](const QString& message) { warnings.append(message); });
    }
    void TearDown() override { diagnostics::setWarningSink({}); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.remove("WAYLAND_DISPLAY");
        variables.insert("DISPLAY", x.display());
        // Inherited by every helper started for this test, so the test can tell its own.
        variables.insert(kMarker, marker);
        return variables;
    }

    // Copies the text in another process, which ends; what it printed.
    QString copyInAnotherProcess(const QString& text)
    {
        const QString textFile = scratch.filePath("text");
        QFile file(textFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        QProcessEnvironment variables = environment();
        variables.insert(kChildTextFile, textFile);
        QProcess child;
        child.setProcessEnvironment(variables);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=HelperClipboardChild.*"});
        EXPECT_TRUE(child.waitForFinished(60000));
        const QString said = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString() << child.readAllStandardError().toStdString();
        return said;
    }

    QString paste() const
    {
        QProcess xclip;
        xclip.setProcessEnvironment(environment());
        xclip.start("xclip", {"-selection", "clipboard", "-out"});
        EXPECT_TRUE(xclip.waitForFinished(10000));
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

    // The command lines of the live xclip processes started for this test.
    QList<QByteArrayList> helperCommandLines() const
    {
        QList<QByteArrayList> found;
        const QByteArray tag = QByteArray(kMarker) + '=' + marker.toUtf8();
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm("/proc/" + pid + "/comm");
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "xclip")
                continue;
            QFile variables("/proc/" + pid + "/environ");
            QFile commandLine("/proc/" + pid + "/cmdline");
            if (variables.open(QIODevice::ReadOnly) && variables.readAll().split('\0').contains(tag) &&
                commandLine.open(QIODevice::ReadOnly))
                found.append(commandLine.readAll().split('\0'));
        }
        return found;
    }

    // A copy in this process, with the clipboard's defaults and this test's X server.
    HelperClipboard inProcess() { return HelperClipboard(std::make_shared<QProcessRunner>()); }

    QTemporaryDir scratch;
    orvelle::testing::PrivateXServer x;
    QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList warnings;
};

TEST_F(HelperClipboardOnX11, TextsOfEveryKindPasteBackAfterTheCopyingProcessEnded)
{
    const QString texts[] = {
        "https://orvelle.app/link?p=L3tob21lfS9wbMOkbi50eHQ%3D",
        // Several links, with local paths: lines, tabs and no line break after the last one.
        "/home/user2/plän.txt\thttps://orvelle.app/link?p=a%3D\n/home/user2/b.txt\thttps://orvelle.app/link?p=b%3D",
        "日本語のファイル 🙂 – ünïcödé\n",
        // Would be an option on a command line.
        "-o",
        "--version",
    };
    for (const QString& text : texts) {
        const QString said = copyInAnotherProcess(text);
        EXPECT_TRUE(said.contains(QStringLiteral("outcome %1:").arg(static_cast<int>(Outcome::Copied))))
            << said.toStdString();
        EXPECT_EQ(paste(), text);
        // The text went in on standard input, never as an argument anyone could read.
        for (const QByteArrayList& arguments : helperCommandLines()) {
            for (const QByteArray& argument : arguments) {
                EXPECT_FALSE(argument.contains("orvelle.app") || argument.contains("🙂") || argument == "-o" ||
                             argument == "--version")
                    << argument.toStdString();
            }
        }
    }
    // Each copy took the clipboard from the helper before it, which left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return helperCommandLines().size() == 1; }, 10000))
        << helperCommandLines().size();
}

TEST_F(HelperClipboardOnX11, CopiesAskedForTogetherEndWithTheLastOneOnTheClipboard)
{
    ScopedVariable display("DISPLAY", x.display().toUtf8());
    ScopedVariable wayland("WAYLAND_DISPLAY");
    wayland.unset();
    ScopedVariable platform("QT_QPA_PLATFORM");
    platform.unset();
    ScopedVariable tag(kMarker, marker.toUtf8());
    HelperClipboard clipboard = inProcess();
    auto first = clipboard.copy("first");
    auto second = clipboard.copy("second");
    auto third = clipboard.copy("third");
    EXPECT_EQ(awaitTask(std::move(third)).outcome, Outcome::Copied);
    EXPECT_EQ(awaitTask(std::move(first)).outcome, Outcome::Copied);
    EXPECT_EQ(awaitTask(std::move(second)).outcome, Outcome::Copied);
    EXPECT_EQ(paste(), "third");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(HelperClipboardOnX11, WithoutXclipOrADisplayServerTheCopySaysWhyAndTheClipboardKeepsItsText)
{
    copyInAnotherProcess("before");
    ASSERT_EQ(paste(), "before");
    QTemporaryDir noPrograms;
    struct Case {
        const char* name;
        std::map<const char*, QByteArray> variables;
        Outcome outcome;
        const char* why;
    };
    const Case cases[] = {
        {"xclip not installed",
         {{"DISPLAY", x.display().toUtf8()}, {"PATH", noPrograms.path().toUtf8()}},
         Outcome::NoHelper,
         "xclip is not installed"},
        {"no display server", {{"DISPLAY", ""}}, Outcome::NoDisplayServer, "neither WAYLAND_DISPLAY nor DISPLAY"},
        {"told to use no display",
         {{"DISPLAY", x.display().toUtf8()}, {"QT_QPA_PLATFORM", "offscreen"}},
         Outcome::NoDisplayServer,
         "offscreen"},
    };
    for (const Case& c : cases) {
        warnings.clear();
        {
            ScopedVariable wayland("WAYLAND_DISPLAY");
            wayland.unset();
            ScopedVariable platform("QT_QPA_PLATFORM");
            platform.unset();
            std::list<ScopedVariable> set;
            for (const auto& [name, value] : c.variables) set.emplace_back(name, value);
            HelperClipboard clipboard = inProcess();
            EXPECT_FALSE(awaitTask(clipboard.setText("https://orvelle.app/link?p=x%3D"))) << c.name;
            ASSERT_TRUE(clipboard.lastResult()) << c.name;
            EXPECT_EQ(clipboard.lastResult()->outcome, c.outcome) << c.name;
            EXPECT_FALSE(clipboard.lastResult()->onClipboard()) << c.name;
            const QString message = clipboard.lastResult()->message();
            EXPECT_TRUE(message.startsWith("The text was not put on the clipboard: ")) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.why))) << message.toStdString();
            // Also in the log.
            EXPECT_EQ(warnings, QStringList{message}) << c.name;
            EXPECT_EQ(clipboard.text(), "") << c.name;
        }
        EXPECT_EQ(paste(), "before") << c.name;
    }
}

// On Wayland, wl-copy takes the text through the compositor's data-control protocol, which
// needs no window and no input event of ours.
TEST(HelperClipboardOnWayland, WlCopyServesTheTextAndWlPasteReturnsItUnchanged)
{
    orvelle::testing::HeadlessCompositor compositor(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../scripts"));
    const QString failure = compositor.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ScopedVariable wayland("WAYLAND_DISPLAY", compositor.waylandDisplay().toUtf8());
    ScopedVariable display("DISPLAY");
    display.unset();
    ScopedVariable platform("QT_QPA_PLATFORM");
    platform.unset();

    const QString text = "/home/user2/plän.txt\thttps://orvelle.app/link?p=a%3D\n-o 🙂";
    HelperClipboard clipboard(std::make_shared<QProcessRunner>());
    const HelperClipboard::Result result = awaitTask(clipboard.copy(text));
    EXPECT_EQ(result.outcome, Outcome::Copied) << result.message().toStdString();

    QProcess paste;
    paste.start("wl-paste", {"--no-newline"});
    ASSERT_TRUE(paste.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(paste.readAllStandardOutput()), text);
}

TEST(HelperClipboardTest, TheHelperFollowsTheDisplayServerQtWouldTalkTo)
{
    struct Case {
        const char* platform;
        const char* display;
        const char* waylandDisplay;
        QStringList programs;
    };
    const Case cases[] = {
        {"", ":0", "", {"xclip"}},
        {"", ":0", "wayland-0", {"wl-copy", "xclip"}},
        {"", "", "wayland-0", {"wl-copy"}},
        {"xcb", ":0", "wayland-0", {"xclip", "wl-copy"}},
        {"xcb:display=:1", ":0", "", {"xclip"}},
        {"wayland;xcb", ":0", "wayland-0", {"wl-copy", "xclip"}},
        {"offscreen", ":0", "wayland-0", {}},
        {"", "", "", {}},
    };
    for (const Case& c : cases) {
        const std::map<std::string, QString> environment{
            {"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.waylandDisplay}};
        HelperClipboard::Options options = HelperClipboard::defaultOptions();
        options.environmentVariable = [environment](const char* name) {
            const auto found = environment.find(name);
            return found == environment.end() ? QString() : found->second;
        };
        QStringList programs;
        for (const auto& helper : HelperClipboard(nullptr, options).helpersToTry()) programs << helper.copyProgram;
        EXPECT_EQ(programs, c.programs) << c.platform << " " << c.display << " " << c.waylandDisplay;
    }
}

TEST(HelperClipboardTest, EachHelpersFailureIsReportedAndAPasteThatCannotLookStillCounts)
{
    using testing::RecordingProcessRunner;
    const auto pasted = [](const QByteArray& text, int exitCode = 0) {
        ProcessResult result;
        result.exitCode = exitCode;
        result.standardOutput = text;
        return result;
    };
    struct Case {
        const char* name;
        QStringList installed;
        std::function<void(RecordingProcessRunner&)> script;
        Outcome outcome;
        QString detail;
    };
    const Case cases[] = {
        {"wl-copy refused, xclip serves",
         {"wl-copy", "wl-paste", "xclip"},
         [&](RecordingProcessRunner& r) {
             r.queueExitCode(1);
             r.queueExitCode(0);
             r.queueResult(pasted("text"));
         },
         Outcome::Copied,
         ""},
        {"wl-copy refused, xclip missing",
         {"wl-copy", "wl-paste"},
         [](RecordingProcessRunner& r) { r.queueExitCode(1); },
         Outcome::Failed,
         "wl-copy failed with status 1; xclip is not installed"},
        {"neither installed",
         {},
         [](RecordingProcessRunner&) {},
         Outcome::NoHelper,
         "wl-copy is not installed; xclip is not installed"},
        {"the clipboard stays someone else's",
         {"wl-copy", "wl-paste"},
         [&](RecordingProcessRunner& r) {
             r.queueExitCode(0);
             for (int i = 0; i < 1000; ++i) r.queueResult(pasted("someone else's"));
         },
         Outcome::Failed,
         "wl-copy did not take the clipboard in time; xclip is not installed"},
        {"no paste program to look with",
         {"wl-copy"},
         [](RecordingProcessRunner& r) { r.queueExitCode(0); },
         Outcome::Unverified,
         ""},
    };
    for (const Case& c : cases) {
        auto runner = std::make_shared<RecordingProcessRunner>();
        c.script(*runner);
        HelperClipboard::Options options;
        options.environmentVariable = [](const char* name) {
            const std::map<std::string, QString> environment{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}};
            const auto found = environment.find(name);
            return found == environment.end() ? QString() : found->second;
        };
        options.handOver.findProgram = [installed = c.installed](const QString& name) {
            return installed.contains(name) ? "/usr/bin/" + name : QString();
        };
        options.handOver.takeOverTimeout = 200ms;
        HelperClipboard clipboard(runner, options);
        const HelperClipboard::Result result = awaitTask(clipboard.copy("text"));
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.detail, c.detail) << c.name;
        EXPECT_EQ(result.onClipboard(), c.outcome == Outcome::Copied || c.outcome == Outcome::Unverified) << c.name;
        EXPECT_EQ(clipboard.text(), result.onClipboard() ? "text" : "") << c.name;
        // Every helper got the text on its standard input.
        for (const auto& call : runner->calls()) {
            if (call.program.endsWith("copy") || call.arguments.contains("-in")) {
                EXPECT_EQ(call.standardInput, std::optional<QByteArray>("text")) << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace orvelle::platform
