#include "platform_fixture.h"
#include "core/files/file.h"
#include "core/files/file_mac.h"

#include <gmock/gmock.h>

namespace orvelle {
namespace {

using platform::testing::RecordingProcessRunner;
using ::testing::EndsWith;
using ::testing::HasSubstr;

const QString kOsascript = QStringLiteral("/usr/bin/osascript");
const QString kActivate = QStringLiteral("tell application \"Finder\" to activate");

class MacFileActions : public testing::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        useProfile(platform::OsFamily::macOS, 14);
    }

    QStringList osascript(const QString& script) const { return {QStringLiteral("-e"), script}; }

    void expectCall(int index, const QString& program, const QStringList& arguments) const
    {
        ASSERT_GT(runner->calls().size(), index);
        const RecordingProcessRunner::Call& call = runner->calls().at(index);
        EXPECT_EQ(call.program, program);
        EXPECT_EQ(call.arguments, arguments);
        EXPECT_FALSE(call.detached);
    }
};

TEST_F(MacFileActions, ScriptLiteralsEscapeBackslashAndQuoteOnly)
{
    const struct {
        const char* path;
        const char* literal;
    } cases[] = {
        {"/Users/a/plain.txt", R"("/Users/a/plain.txt")"},
        {R"(/Users/a/say "hi".txt)", R"("/Users/a/say \"hi\".txt")"},
        {R"(/Users/a/back\slash)", R"("/Users/a/back\\slash")"},
        {R"(/Users/a/\")", R"("/Users/a/\\\"")"},
        {"/Users/a/x\"; do shell script \"rm -rf ~\" --", R"("/Users/a/x\"; do shell script \"rm -rf ~\" --")"},
        {"/Users/a/line\nbreak", "\"/Users/a/line\nbreak\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file::appleScriptString(QString::fromUtf8(c.path)), QString::fromUtf8(c.literal)) << c.path;
}

TEST_F(MacFileActions, OpenFileOnSystemRevealsThenBringsFinderToTheFront)
{
    const QString path = R"(/Users/a/Team "Q3"; plan\v2.txt)";
    EXPECT_TRUE(QCoro::waitFor(file::openFileOnSystem(path)));

    ASSERT_EQ(runner->calls().size(), 2);
    expectCall(0, kOsascript,
               osascript(R"(tell application "Finder" to reveal POSIX file "/Users/a/Team \"Q3\"; plan\\v2.txt")"));
    expectCall(1, kOsascript, osascript(kActivate));
}

TEST_F(MacFileActions, OpenFileOnSystemFailures)
{
    // The reveal fails: Finder is not brought forward.
    runner->queueExitCode(1);
    EXPECT_FALSE(QCoro::waitFor(file::openFileOnSystem("/Users/a/x.txt")));
    EXPECT_EQ(runner->calls().size(), 1);

    // The reveal works, the activation does not.
    runner->queueExitCode(0);
    runner->queueExitCode(1);
    EXPECT_FALSE(QCoro::waitFor(file::openFileOnSystem("/Users/a/x.txt")));
    EXPECT_EQ(runner->calls().size(), 3);

    // osascript cannot be started at all: logged, false, no exception.
    runner->queueStartFailure();
    EXPECT_FALSE(QCoro::waitFor(file::openFileOnSystem("/Users/a/x.txt")));
    EXPECT_THAT(logText().toStdString(), HasSubstr("[E] openFileOnSystem error: cannot start /usr/bin/osascript, "));
}

TEST_F(MacFileActions, OpenFolderOnSystemRevealsOrOpensAnExistingFolder)
{
    const QString folder = makeFolder("Team \"Q3\"");
    const QString literal = file::appleScriptString(folder);

    EXPECT_TRUE(QCoro::waitFor(file::openFolderOnSystem(folder, true)));
    EXPECT_TRUE(QCoro::waitFor(file::openFolderOnSystem(folder, false)));

    ASSERT_EQ(runner->calls().size(), 4);
    expectCall(0, kOsascript, osascript("tell application \"Finder\" to reveal POSIX file " + literal));
    expectCall(1, kOsascript, osascript(kActivate));
    expectCall(2, kOsascript, osascript("tell application \"Finder\" to open POSIX file " + literal));
    expectCall(3, kOsascript, osascript(kActivate));
    EXPECT_THAT(literal.toStdString(), HasSubstr(R"(Team \"Q3\")"));
}

TEST_F(MacFileActions, OpenFolderOnSystemRunsNothingWithoutAFolder)
{
    const QString file = makeFile("report.pdf");
    EXPECT_FALSE(QCoro::waitFor(file::openFolderOnSystem(file, false)));
    EXPECT_FALSE(QCoro::waitFor(file::openFolderOnSystem(root() + "/missing", true)));
    EXPECT_TRUE(runner->calls().isEmpty());

    runner->queueExitCode(1);
    EXPECT_FALSE(QCoro::waitFor(file::openFolderOnSystem(makeFolder("f"), false)));
    EXPECT_EQ(runner->calls().size(), 1);
}

TEST_F(MacFileActions, OpenWithAsksForAnApplicationBundle)
{
    picker->queueAnswer(QStringLiteral("/Applications/Preview.app"));
    EXPECT_TRUE(QCoro::waitFor(file::openFileWithOpenWith("/Users/a/x.pdf")));

    ASSERT_EQ(picker->fileRequests().size(), 1);
    const auto& request = picker->fileRequests().first();
    EXPECT_EQ(request.title, "Please select the application.");
    EXPECT_EQ(request.startFolder, "/Applications");
    EXPECT_EQ(request.extensions, QStringList{"app"});
    EXPECT_THAT(logText().toStdString(), HasSubstr("[I] selected appPath: /Applications/Preview.app"));
}

TEST_F(MacFileActions, OpenWithSwitchesFromScriptToOpenAtVersion13)
{
    const QString app = R"(/Applications/My "Best" App.app)";
    const QString path = R"(/Users/a/b\c "d".pdf)";
    for (const int version : {11, 12, 13, 15}) {
        SCOPED_TRACE(version);
        useProfile(platform::OsFamily::macOS, version);
        runner = std::make_shared<RecordingProcessRunner>();
        platform::ServiceRegistry::instance().set<platform::ProcessRunner>(runner);
        picker->queueAnswer(app);

        EXPECT_TRUE(QCoro::waitFor(file::openFileWithOpenWith(path)));
        ASSERT_EQ(runner->calls().size(), 1);
        if (version < 13) {
            expectCall(
                0, kOsascript,
                osascript(
                    R"(tell application "/Applications/My \"Best\" App.app" to open POSIX file "/Users/a/b\\c \"d\".pdf")"));
        } else {
            expectCall(0, "open", {"-a", app, path});
        }
    }
}

TEST_F(MacFileActions, OpenWithFailures)
{
    // Cancelled picker: nothing runs.
    EXPECT_FALSE(QCoro::waitFor(file::openFileWithOpenWith("/Users/a/x.pdf")));
    EXPECT_TRUE(runner->calls().isEmpty());

    // "open" fails.
    picker->queueAnswer(QStringLiteral("/Applications/Broken.app"));
    runner->queueExitCode(1);
    EXPECT_FALSE(QCoro::waitFor(file::openFileWithOpenWith("/Users/a/y.pdf")));

    const std::string log = logText().toStdString();
    EXPECT_THAT(log, HasSubstr("[E] failed to open path /Users/a/x.pdf because of picker error\n"));
    EXPECT_THAT(log, HasSubstr("[E] failed to open path /Users/a/y.pdf with app /Applications/Broken.app\n"));
}

TEST_F(MacFileActions, FileOpenerHandsThePathOverAsOneArgument)
{
    const QString path = "/Users/a/it's (final); $HOME `x`.pdf";
    const auto answer = QCoro::waitFor(file::openFileInApp(path));
    EXPECT_TRUE(answer.done);
    expectCall(0, "open", {path});

    // A relative name that looks like an option stays a file name.
    QCoro::waitFor(file::openFileInApp("-a"));
    expectCall(1, "open", {"./-a"});

    platform::ProcessResult failed;
    failed.exitCode = 1;
    failed.standardError = "The file does not exist.\n";
    runner->queueResult(failed);
    const auto refused = QCoro::waitFor(file::openFileInApp(path));
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.error, "open exited with status 1: The file does not exist.");
}

}  // namespace
}  // namespace orvelle
