#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop_fakes {

// Stands in for Nautilus or Dolphin on the test's own bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList calls;  // "ShowItems <uri>"

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { calls << "ShowItems " + uris.join(' '); }
    void ShowFolders(const QStringList& uris, const QString&) { calls << "ShowFolders " + uris.join(' '); }
};

// Stands in for xdg-desktop-portal: answers OpenFile and then sends the Response its client
// waits for, from the request object the portal's rules name.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
public:
    QDBusConnection bus{QString()};
    uint response = 0;
    bool answerBeforeReply = false;
    QString receivedFile;  // what the descriptor it was handed points at
    QVariantMap receivedOptions;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString&, const QDBusUnixFileDescriptor& fd, const QVariantMap& options,
                             const QDBusMessage& message)
    {
        receivedFile = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd.fileDescriptor())).symLinkTarget();
        receivedOptions = options;
        QString sender = message.service();
        sender.remove(0, 1).replace('.', '_');
        const QString path =
            "/org/freedesktop/portal/desktop/request/" + sender + "/" + options.value("handle_token").toString();
        auto respond = [this, path] {
            QDBusMessage signal = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            signal << response << QVariantMap();
            bus.send(signal);
        };
        if (answerBeforeReply)
            respond();
        else
            QTimer::singleShot(0, this, respond);
        return QDBusObjectPath(path);
    }
};

}  // namespace desktop_fakes

// Project headers after the fakes: moc reads them for namespaces it cannot follow.
#include "platform/linux/dbus/dbus_answer.h"
#include "platform/linux/files/dbus_file_manager.h"
#include "platform/linux/files/portal_open_with_chooser.h"
#include "platform/runtime/qprocess_runner.h"
#include "platform_fixture.h"
#include "private_bus.h"
#include "core/files/file.h"
#include "core/files/file_linux.h"

namespace orvelle {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using OpenWithOutcome = platform::OpenWithChooser::Outcome;
using desktop_fakes::FakeFileManager;
using desktop_fakes::FakePortal;

class LinuxFileActions : public testing::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        useProfile(platform::OsFamily::linuxDesktop, 6);
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        client = bus.connect("client");
        desktop = bus.connect("desktop");
        ASSERT_TRUE(client.isConnected());
        ASSERT_TRUE(desktop.isConnected());
        portal.bus = desktop;
        platform::ServiceRegistry::instance().set<platform::FileManager>(
            std::make_shared<platform::DBusFileManager>(bus.address().toUtf8(), 5s));
        platform::ServiceRegistry::instance().set<platform::OpenWithChooser>(
            std::make_shared<platform::PortalOpenWithChooser>(client, 5s, 10s));
    }

    void TearDown() override
    {
        platform::ServiceRegistry::instance().clear();
        desktop.unregisterObject("/org/freedesktop/FileManager1");
        desktop.unregisterObject("/org/freedesktop/portal/desktop");
        PlatformTest::TearDown();
    }

    void startFileManager()
    {
        ASSERT_TRUE(
            desktop.registerObject("/org/freedesktop/FileManager1", &fileManager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop.registerService("org.freedesktop.FileManager1"));
    }

    void startPortal()
    {
        ASSERT_TRUE(
            desktop.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop.registerService("org.freedesktop.portal.Desktop"));
    }

    static QString uri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

    testing::PrivateBus bus;
    QDBusConnection client{QString()};
    QDBusConnection desktop{QString()};
    FakeFileManager fileManager;
    FakePortal portal;
};

TEST_F(LinuxFileActions, FileManagerRevealsFilesAndOpensFolders)
{
    startFileManager();
    const QString file = makeFile("Team \"Q3\"/plan #2; 100%.txt");
    const QString folder = makeFolder("Team \"Q3\"");

    EXPECT_TRUE(QCoro::waitFor(file::openFileOnSystem(file)));
    EXPECT_TRUE(QCoro::waitFor(file::openFolderOnSystem(folder, true)));
    EXPECT_TRUE(QCoro::waitFor(file::openFolderOnSystem(folder, false)));

    EXPECT_EQ(fileManager.calls,
              (QStringList{"ShowItems " + uri(file), "ShowItems " + uri(folder), "ShowFolders " + uri(folder)}));
    // One URI per item, percent-encoded: the blank, quote, hash and percent sign survive.
    EXPECT_THAT(uri(file).toStdString(), HasSubstr("Team%20%22Q3%22/plan%20%232;%20100%25.txt"));
    EXPECT_TRUE(runner->calls().isEmpty());
}

TEST_F(LinuxFileActions, WithoutFileManagerXdgOpenShowsTheFolder)
{
    const QString file = makeFile("docs/-report.txt");
    const QString folder = makeFolder("docs/sub folder");

    EXPECT_TRUE(QCoro::waitFor(file::openFileOnSystem(file)));
    EXPECT_TRUE(QCoro::waitFor(file::openFolderOnSystem(folder, true)));
    EXPECT_TRUE(QCoro::waitFor(file::openFolderOnSystem(folder, false)));
    EXPECT_FALSE(QCoro::waitFor(file::openFolderOnSystem(file, false)));

    ASSERT_EQ(runner->calls().size(), 3);
    EXPECT_EQ(runner->calls().at(0).program, "xdg-open");
    EXPECT_EQ(runner->calls().at(0).arguments, QStringList{root() + "/docs"});
    EXPECT_EQ(runner->calls().at(1).arguments, QStringList{root() + "/docs"});
    EXPECT_EQ(runner->calls().at(2).arguments, QStringList{folder});

    // xdg-open fails too: the action failed.
    runner->queueExitCode(2);
    EXPECT_FALSE(QCoro::waitFor(file::openFileOnSystem(file)));
    // xdg-open still waits on the application it started: it was launched.
    platform::ProcessResult waiting;
    waiting.timedOut = true;
    runner->queueResult(waiting);
    EXPECT_TRUE(QCoro::waitFor(file::openFileOnSystem(file)));
}

TEST_F(LinuxFileActions, FileOpenerIsXdgOpenWithThePathAsOneArgument)
{
    const QString path = root() + "/it's (final); $HOME `x`.pdf";
    EXPECT_TRUE(QCoro::waitFor(file::openFileInApp(path)).done);
    ASSERT_EQ(runner->calls().size(), 1);
    EXPECT_EQ(runner->calls().at(0).program, "xdg-open");
    EXPECT_EQ(runner->calls().at(0).arguments, QStringList{path});
    // Still running at the bound, xdg-open may be the application itself: it is left to run.
    EXPECT_TRUE(runner->calls().at(0).leaveRunningAfterTimeout);
    platform::ProcessResult waiting;
    waiting.timedOut = true;
    runner->queueResult(waiting);
    EXPECT_TRUE(QCoro::waitFor(file::openFileInApp(path)).done);

    platform::ProcessResult failed;
    failed.exitCode = 3;
    runner->queueResult(failed);
    const auto answer = QCoro::waitFor(file::openFileInApp(path));
    EXPECT_FALSE(answer.done);
    EXPECT_EQ(answer.error, "xdg-open exited with status 3");
}

TEST_F(LinuxFileActions, OpenWithGoesThroughThePortalChooser)
{
    startPortal();
    const QString file = makeFile("a b/report.pdf");

    for (const bool early : {false, true}) {
        portal.answerBeforeReply = early;
        portal.response = 0;
        EXPECT_TRUE(QCoro::waitFor(file::openFileWithOpenWith(file))) << early;
        EXPECT_EQ(portal.receivedFile, file);
        EXPECT_EQ(portal.receivedOptions.value("ask"), QVariant(true));
    }

    portal.response = 1;  // the user closed the chooser
    EXPECT_FALSE(QCoro::waitFor(file::openFileWithOpenWith(file)));
    portal.response = 2;
    EXPECT_FALSE(QCoro::waitFor(file::openFileWithOpenWith(file)));

    EXPECT_TRUE(picker->fileRequests().isEmpty());
    EXPECT_TRUE(runner->calls().isEmpty());
    EXPECT_THAT(logText().toStdString(),
                HasSubstr("failed to open path " + file.toStdString() + " because of picker error"));
}

TEST_F(LinuxFileActions, ThePortalChooserRefusesSpecialFilesWithoutWaitingOnThem)
{
    startPortal();
    platform::PortalOpenWithChooser chooser(client, 5s, 10s);
    const QString fifo = root() + "/pipe.pdf";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading waits for a writer. This one lets such an open through, so that
    // a chooser that opens the FIFO fails the test instead of hanging it.
    std::thread writer([path = QFile::encodeName(fifo)] {
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });
    const OpenWithOutcome outcome = QCoro::waitFor(chooser.openFile(fifo));
    const int release = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(release);

    EXPECT_EQ(outcome, OpenWithOutcome::failed);
    EXPECT_EQ(QCoro::waitFor(chooser.openFile("/dev/null")), OpenWithOutcome::failed);
    EXPECT_EQ(portal.receivedFile, QString()) << "the portal was handed a special file";
}

TEST_F(LinuxFileActions, WithoutPortalTheUserPicksAnApplicationEntry)
{
    const QString file = makeFile("notes/todo list.txt");
    const QString entry = root() + "/apps/editor.desktop";
    writeFile(entry,
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor --new-window %F\n"
              "[Desktop Action other]\nExec=other %f\n");
    picker->queueAnswer(entry);

    EXPECT_TRUE(QCoro::waitFor(file::openFileWithOpenWith(file)));
    ASSERT_EQ(picker->fileRequests().size(), 1);
    EXPECT_EQ(picker->fileRequests().first().title, "Please select the application.");
    EXPECT_EQ(picker->fileRequests().first().extensions, QStringList{"desktop"});
    ASSERT_EQ(runner->calls().size(), 1);
    EXPECT_TRUE(runner->calls().at(0).detached);
    EXPECT_EQ(runner->calls().at(0).program, "editor");
    EXPECT_EQ(runner->calls().at(0).arguments, (QStringList{"--new-window", file}));

    // Cancelled: nothing launched.
    EXPECT_FALSE(QCoro::waitFor(file::openFileWithOpenWith(file)));
    EXPECT_EQ(runner->calls().size(), 1);
    const std::string log = logText().toStdString();
    EXPECT_THAT(log, HasSubstr("[I] selected appPath: " + entry.toStdString()));
    EXPECT_THAT(log, HasSubstr("failed to open path " + file.toStdString() + " because of picker error"));
}

TEST(DesktopEntries, ExecLineBecomesACommandWithTheFileAsOneArgument)
{
    const QString file = "/home/u/a \"b\" $c;d.txt";
    const QString fileUri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    const struct {
        const char* exec;
        QStringList command;
    } cases[] = {
        {"gedit %U", {"gedit", fileUri}},
        {"libreoffice --writer %f", {"libreoffice", "--writer", file}},
        {"viewer", {"viewer", file}},
        {R"("/opt/My App/bin/app" --open=%f)", {"/opt/My App/bin/app", "--open=" + file}},
        {R"(sh -c "echo \\"$1\\"" %F)", {"sh", "-c", "echo \"$1\"", file}},
        {R"("/opt/My App/bin/app" %%f)", {"/opt/My App/bin/app", "%f", file}},
        {"app %i %c %d 100%%", {"app", "--icon", "app-icon", "The App", "100%", file}},
        {"app\\s--flag %f", {"app", "--flag", file}},
    };
    for (const auto& c : cases) {
        const QString entry = QStringLiteral("[Desktop Entry]\nName=The App\nIcon=app-icon\nExec=%1\n").arg(c.exec);
        const auto command = file::desktopEntryCommand(entry, "/usr/share/applications/app.desktop", file);
        ASSERT_TRUE(command) << c.exec;
        EXPECT_EQ(*command, c.command) << c.exec;
    }
    EXPECT_FALSE(file::desktopEntryCommand("[Desktop Entry]\nName=x\n", "x.desktop", file));
    EXPECT_FALSE(file::desktopEntryCommand("[Desktop Entry]\nType=Link\nExec=x\n", "x.desktop", file));
    EXPECT_FALSE(file::desktopEntryCommand("[Desktop Entry]\nExec=\"unclosed %f\n", "x.desktop", file));
    // A file name spliced into a quoted shell script would be run as code: refused.
    EXPECT_FALSE(file::desktopEntryCommand("[Desktop Entry]\nExec=sh -c \"cat %f\"\n", "x.desktop", file));
}

TEST_F(LinuxFileActions, BackendsReportNobodyOnTheBus)
{
    platform::DBusFileManager fileManagerClient(bus.address().toUtf8(), 5s);
    platform::PortalOpenWithChooser chooser(client, 5s, 5s);
    const QString file = makeFile("x.txt");
    EXPECT_FALSE(QCoro::waitFor(fileManagerClient.showItems({file})));
    EXPECT_FALSE(QCoro::waitFor(fileManagerClient.showFolders({root()})));
    EXPECT_EQ(QCoro::waitFor(chooser.openFile(file)), OpenWithOutcome::unavailable);
    // A file that cannot be read is refused before the portal is asked.
    EXPECT_EQ(QCoro::waitFor(chooser.openFile(root() + "/missing.txt")), OpenWithOutcome::failed);
}

TEST_F(LinuxFileActions, BusAnswersArriveWhetherTheyCameBeforeOrAfterTheWait)
{
    // Already there when asked for: a call that failed on the way out.
    const QDBusMessage early =
        QCoro::waitFor(platform::answerOf(QDBusPendingCall::fromError(QDBusError(QDBusError::Disconnected, "gone"))));
    EXPECT_EQ(early.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(early.errorName(), QStringLiteral("org.freedesktop.DBus.Error.Disconnected"));

    // Still on its way: the bus daemon answers after the wait began.
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "GetNameOwner");
    call << QStringLiteral("org.freedesktop.DBus");
    const QDBusMessage owner = QCoro::waitFor(platform::answerOf(client.asyncCall(call)));
    ASSERT_EQ(owner.type(), QDBusMessage::ReplyMessage) << owner.errorMessage().toStdString();
    EXPECT_EQ(owner.arguments().value(0).toString(), QStringLiteral("org.freedesktop.DBus"));
}

// The real chain on this machine: no file manager on the bus, the real process runner and the
// real xdg-open, whose default applications the test sets to one that records what it got.
class LinuxDesktopEndToEnd : public LinuxFileActions {
protected:
    void SetUp() override
    {
        LinuxFileActions::SetUp();
        platform::ServiceRegistry::instance().set<platform::ProcessRunner>(std::make_shared<platform::QProcessRunner>());
        const QString home = root() + "/xdg";
        for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER"})
            qunsetenv(name);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("DISPLAY", ":99");
        qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
        qputenv("XDG_DATA_DIRS", "/usr/share");
        // The recorder links its argument to a marker, so the test sees exactly what arrived.
        writeFile(home + "/data/applications/orvelle-recorder.desktop",
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Recorder\n"
                                 "Exec=/usr/bin/ln -s %f %1\n")
                      .arg(marker())
                      .toUtf8());
        writeFile(home + "/config/mimeapps.list",
                  "[Default Applications]\ntext/plain=orvelle-recorder.desktop\n"
                  "inode/directory=orvelle-recorder.desktop\n");
    }

    QString marker() const { return root() + "/marker"; }
    QString received() const { return QFileInfo(marker()).symLinkTarget(); }
};

TEST_F(LinuxDesktopEndToEnd, XdgOpenGetsTheFileAndTheFolderUnchanged)
{
    const QString file = makeFile("shared/it's a (test); $x.txt");
    const auto answer = QCoro::waitFor(file::openFileInApp(file));
    EXPECT_TRUE(answer.done) << answer.error.toStdString();
    EXPECT_EQ(received(), file);

    QFile::remove(marker());
    EXPECT_TRUE(QCoro::waitFor(file::openFileOnSystem(file)));
    EXPECT_EQ(received(), root() + "/shared");
}

}  // namespace
}  // namespace orvelle

#include "file_linux_test.moc"
