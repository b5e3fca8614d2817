#include "platform/local_file_systems.h"
#include "platform/runtime/qprocess_runner.h"
#include "platform/runtime/qt_file_picker.h"
#include "platform/runtime/qt_url_opener.h"
#include "platform/runtime/standard_path_service.h"
#include "scoped_variable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>

#include <unistd.h>

namespace orvelle {
namespace {

using namespace std::chrono_literals;

TEST(QProcessRunner, ArgumentsReachTheProgramUninterpreted)
{
    platform::QProcessRunner runner;
    const QStringList hostile{"a b", "\"quoted\"", "$HOME", "`id`", "x; echo pwned", "line\nbreak", "*"};
    const auto result = QCoro::waitFor(runner.run("/usr/bin/printf", QStringList{"%s|"} + hostile));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(QString::fromUtf8(result.standardOutput), hostile.join('|') + '|');
}

TEST(QProcessRunner, ExitStatusAndStartFailures)
{
    platform::QProcessRunner runner;
    const auto failed = QCoro::waitFor(runner.run("/bin/false", {}));
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.crashed);

    // QCoro::waitFor does not carry exceptions out, so the failure is caught inside a coroutine.
    auto startMissing = [&runner]() -> QCoro::Task<QString> {
        try {
            auto run = runner.run("/nonexistent/orvelle-tool", {});
            co_await run;
        } catch (const platform::ProcessStartError& e) {
            co_return QString::fromUtf8(e.what());
        }
        co_return QString();
    };
    EXPECT_THAT(QCoro::waitFor(startMissing()).toStdString(),
                ::testing::StartsWith("cannot start /nonexistent/orvelle-tool"));
}

TEST(QProcessRunner, ATimeLimitStopsTheProgram)
{
    platform::QProcessRunner runner;
    platform::ProcessOptions options;
    options.timeout = 200ms;
    const auto result = QCoro::waitFor(runner.run("/bin/sleep", {"30"}, options));
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
}

TEST(QProcessRunner, AProgramLeftRunningOutlivesTheTimeLimitAndIsReapedWhenItEnds)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    platform::QProcessRunner runner;
    platform::ProcessOptions options;
    options.timeout = 200ms;
    options.discardOutput = true;
    options.leaveRunningAfterTimeout = true;
    const auto result =
        QCoro::waitFor(runner.run("/bin/sh", {"-c", "echo $$ > \"$1\"; exec sleep 60", "sh", pidFile}, options));
    EXPECT_TRUE(result.timedOut);

    auto pid = [&pidFile] {
        QFile file(pidFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return pid() > 0; }, 30000)) << "the program never wrote its pid";
    EXPECT_EQ(::kill(pid(), 0), 0) << "the program was stopped";

    ::kill(pid(), SIGKILL);
    // Gone from the process table only once reaped: nothing is left behind as a zombie.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid(), 0) != 0; }, 30000));
}

TEST(StandardPathService, OurOwnHomeComesFromTheSessionOthersFromTheAccountDatabase)
{
    const bool hadUser = qEnvironmentVariableIsSet("USER");
    const QByteArray user = qgetenv("USER");
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("USER", "someone-without-an-account");
    qputenv("HOME", home.path().toLocal8Bit());
    platform::StandardPathService paths;
    EXPECT_EQ(paths.homeFolderOfUser(QStringLiteral("someone-without-an-account")), QDir::homePath());
    // Any other name is looked up in the account database.
    EXPECT_EQ(paths.homeFolderOfUser(QStringLiteral("root")), QStringLiteral("/root"));
    if (hadUser)
        qputenv("USER", user);
    else
        qunsetenv("USER");
    qputenv("HOME", savedHome);
}

TEST(StandardPathService, TheDownloadFolderIsTheOneXdgUserDirsNames)
{
    QTemporaryDir home;
    const testing::ScopedVariable homeVariable("HOME", home.path().toLocal8Bit());
    const testing::ScopedVariable config("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QDir().mkpath(home.path() + "/config");
    QFile dirs(home.path() + "/config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n");
    dirs.close();

    EXPECT_EQ(platform::StandardPathService().downloadFolder(), home.path() + "/Descargas");
}

TEST(StandardPathService, TheAccountNameComesFromTheAccountDatabaseNotTheEnvironment)
{
    const testing::ScopedVariable user("USER");
    platform::StandardPathService paths;
    user.unset();
    const QString name = paths.currentUserName();
    // Whoever runs the tests has an account, and with it a home folder.
    ASSERT_FALSE(name.isEmpty());
    EXPECT_FALSE(paths.homeFolderOfUser(name).isEmpty());
    user.set("someone-without-an-account");
    EXPECT_EQ(paths.currentUserName(), name);
}

TEST(StandardPathService, TheRuntimeFolderIsTheSessionsOrLogindsDefault)
{
    const testing::ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/4242");
    platform::StandardPathService paths;
    EXPECT_EQ(paths.runtimeFolder(), "/run/user/4242");
    runtime.unset();
    EXPECT_EQ(paths.runtimeFolder(), QStringLiteral("/run/user/%1").arg(getuid()));
}

TEST(LocalFileSystems, OnlyPlainPathsOnThisMachinesOwnFileSystemsAreLookedAtInline)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    QDir().mkpath(folder + "/real/inner");
    ASSERT_TRUE(QFile::link(folder + "/real", folder + "/link"));
    const std::pair<QString, bool> cases[] = {
        {folder + "/real/inner", true},
        {folder + "/real/missing/deeper", true},  // nothing there: the look ends at once
        {folder + "/link/inner", false},          // a link on the way could lead anywhere
        {folder + "/link", false},
        {folder + "/real/../real", false},
        {"real/inner", false},
        {"", false},
        // The kernel's own views stand in for file systems that are not on a disk of ours.
        {"/proc/self/status", false},
        {"/sys/kernel", false},
    };
    for (const auto& [path, inline_] : cases)
        EXPECT_EQ(platform::isOnLocalFileSystem(path), inline_) << path.toStdString();
}

TEST(QtUrlOpener, OpensOnlyWebAddresses)
{
    platform::QtUrlOpener opener;
    for (const char* url : {"file:///etc/passwd", "orvelle://link?p=x", "javascript:alert(1)", "not a url"}) {
        EXPECT_FALSE(QCoro::waitFor(opener.canOpenUrl(QUrl(url)))) << url;
        EXPECT_FALSE(QCoro::waitFor(opener.openUrl(QUrl(url)))) << url;
    }
}

TEST(QtUrlOpener, CanOpenWebAddressesOnlyWithAnOpenerOnThePath)
{
    platform::QtUrlOpener opener;
    const QUrl address(QStringLiteral("https://example.org/#faq"));
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const testing::ScopedVariable path("PATH", bin.path().toUtf8());
    EXPECT_FALSE(QCoro::waitFor(opener.canOpenUrl(address)));

    QFile xdgOpen(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(xdgOpen.open(QIODevice::WriteOnly));
    xdgOpen.write("#!/bin/sh\n");
    xdgOpen.close();
    xdgOpen.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QCoro::waitFor(opener.canOpenUrl(address)));
}

// Acts as the user on the picker once it is on screen; the picker must be showing while the
// event loop runs, not blocking it.
template <class Act>
void whenPickerShows(Act act)
{
    auto poll = std::make_shared<std::function<void()>>();
    auto attempts = std::make_shared<int>(0);
    *poll = [act, poll, attempts] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                act(dialog);
                *poll = nullptr;
                return;
            }
        }
        if (++*attempts > 500) {
            ADD_FAILURE() << "the picker never showed";
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

TEST(QtFilePicker, AnswersWhatTheUserChoseOrNothingWhenCancelled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("Preview.app"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    platform::QtFilePicker picker;

    QString shownTitle;
    whenPickerShows([&](QFileDialog* dialog) {
        shownTitle = dialog->windowTitle();
        dialog->selectFile(dir.filePath("Preview.app"));
        static_cast<QDialog*>(dialog)->accept();
    });
    const auto chosen = QCoro::waitFor(picker.pickFile({"Please select the application.", dir.path(), {"app"}}));
    EXPECT_EQ(shownTitle, "Please select the application.");
    EXPECT_EQ(chosen, std::optional<QString>(dir.filePath("Preview.app")));

    whenPickerShows([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(QCoro::waitFor(picker.pickFolder({"Pick a folder", dir.path()})), std::nullopt);
}

}  // namespace
}  // namespace orvelle
