#include "core/files/file_kind.h"
#include "core/files/file_linux.h"
#include "core/files/file_mac.h"
#include "link_fixture.h"
#include "core/links/link.h"
#include "platform/runtime/standard_path_service.h"
#include "scoped_variable.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <functional>
#include <optional>

namespace orvelle::link {
namespace {

using ::testing::HasSubstr;
using testing::awaitTask;

class LinkOpenTest : public testing::LinkTest {
protected:
    // What reached the desktop: "reveal", "folder", "app" or "chooser", with the path.
    QStringList actions() const
    {
        QStringList seen;
        for (const QString& path : fileManager->shownItems)
            seen << "reveal " + path;
        for (const QString& path : fileManager->shownFolders)
            seen << "folder " + path;
        for (const QString& path : chooser->opened)
            seen << "chooser " + path;
        for (const auto& call : runner->calls()) {
            if (call.program.endsWith("xdg-open") && !call.arguments.isEmpty() && !QFileInfo(call.arguments.last()).isDir())
                seen << "app " + call.arguments.last();
        }
        return seen;
    }
};

struct OpenCase {
    const char* mode;
    bool allowDownloads;
    const char* file;  // relative to the test root; a trailing "/" makes a folder
    bool inParent;
    const char* action;
    OpenRemoteUriResult expected;
};

TEST_F(LinkOpenTest, OpenRulesByModeFolderAndExtension)
{
    const OpenCase cases[] = {
        {"openInApp", false, "docs/a.pdf", false, "app", {true}},
        {"", false, "docs/a.pdf", false, "app", {true}},
        {"openInApp", false, "Downloads/a.pdf", false, "reveal", {true, true}},
        {"openInApp", true, "Downloads/a.pdf", false, "app", {true}},
        {"openWithDialog", true, "Downloads/a.pdf", false, "reveal", {true, true}},
        {"openWithDialog", false, "docs/a.pdf", false, "chooser", {true}},
        {"openInApp", false, "docs/install.sh", false, "reveal", {true, false, true, "install.sh"}},
        {"openInApp", false, "docs/INSTALL.SH", false, "reveal", {true, false, true, "INSTALL.SH"}},
        {"openInApp", false, "Downloads/run.sh", false, "reveal", {true, true}},
        {"openInApp", false, "docs/launcher.desktop", false, "reveal", {true, false, true, "launcher.desktop"}},
        // Wine or a Java runtime would run these.
        {"openInApp", false, "docs/setup.exe", false, "reveal", {true, false, true, "setup.exe"}},
        {"openInApp", false, "docs/Tool.JAR", false, "reveal", {true, false, true, "Tool.JAR"}},
        {"openInExplorer", false, "docs/a.pdf", false, "reveal", {true}},
        {"openInApp", false, "MyDownloads/a.pdf", false, "app", {true}},
        {"openInApp", false, "downloads/a.pdf", false, "app", {true}},
        // The desktop's own download folder, localised and moved as xdg-user-dirs has it.
        {"openInApp", false, "Descargas/a.pdf", false, "reveal", {true, true}},
        {"openInApp", false, "Descargas/2024/a.pdf", false, "reveal", {true, true}},
        {"openInApp", true, "Descargas/a.pdf", false, "app", {true}},
        {"openWithDialog", true, "Descargas/a.pdf", false, "reveal", {true, true}},
        {"openInApp", false, "Descargas-old/a.pdf", false, "app", {true}},
        {"openInApp", false, "docs/it's (1); x.pdf", false, "app", {true}},
        {"openInApp", false, "folder/", false, "folder", {true}},
        {"openInApp", false, "folder/", true, "reveal", {true}},
    };
    paths->setDownloadFolder(root() + "/Descargas");
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.file);
        fileManager->shownItems.clear();
        fileManager->shownFolders.clear();
        chooser->opened.clear();
        runner->clearCalls();
        settings::setOpenFilesWith(c.mode);
        settings::setAllowFileOpenInDownloadDirectory(c.allowDownloads);

        QString path = root() + "/" + c.file;
        if (path.endsWith('/')) {
            path.chop(1);
            QDir().mkpath(path);
        } else {
            writeFile(path, "x");
        }
        EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), path, c.inParent)), c.expected);
        EXPECT_EQ(actions(), QStringList{QString(c.action) + " " + path});
    }
}

TEST_F(LinkOpenTest, TheDownloadFolderCountsOnlyOnLinuxAndOnlyAsAFolderOfItsOwn)
{
    settings::setOpenFilesWith("openInApp");
    const QString file = makeFile("home/Descargas/a.pdf");
    const struct {
        platform::OsFamily os;
        QString downloads;
        const char* opener;
    } cases[] = {
        // xdg-user-dirs names the home folder for a download folder that is switched off.
        {platform::OsFamily::linuxDesktop, paths->homeFolder(), "xdg-open"},
        {platform::OsFamily::linuxDesktop, paths->homeFolder() + "/", "xdg-open"},
        {platform::OsFamily::linuxDesktop, "/", "xdg-open"},
        // A Mac keeps to its "/Downloads/" rule alone.
        {platform::OsFamily::macOS, root() + "/home/Descargas", "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.downloads.toStdString());
        useProfile(c.os, 14, root() + "/sys");
        paths->setDownloadFolder(c.downloads);
        runner = std::make_shared<platform::testing::RecordingProcessRunner>();
        platform::ServiceRegistry::instance().set<platform::ProcessRunner>(runner);
        EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), file, false)), OpenRemoteUriResult{true});
        ASSERT_EQ(runner->calls().size(), 1);
        EXPECT_EQ(runner->calls()[0].program, c.opener);
        EXPECT_EQ(runner->calls()[0].arguments, QStringList{file});
    }
    EXPECT_TRUE(fileManager->shownItems.isEmpty());
}

TEST_F(LinkOpenTest, SpecialFilesAreOnlyRevealedWhateverTheMode)
{
    // Reading a FIFO waits for a writer, reading a device may never end: neither is opened.
    const QString fifo = makeFolder("docs") + "/pipe.pdf";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& special : {fifo, QStringLiteral("/dev/null")}) {
        for (const char* mode : {"openInApp", "openWithDialog", "openInExplorer"}) {
            SCOPED_TRACE(special.toStdString() + " " + mode);
            fileManager->shownItems.clear();
            settings::setOpenFilesWith(mode);
            EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), special, false)), OpenRemoteUriResult{true});
            EXPECT_EQ(actions(), QStringList{"reveal " + special});
        }
    }
    EXPECT_TRUE(runner->calls().isEmpty());
    EXPECT_THAT(logText().toStdString(), HasSubstr("[W] Not a regular file or folder: " + fifo.toStdString()));
}

TEST_F(LinkOpenTest, AFailingOpenerFallsBackToTheFileManager)
{
    const QString file = makeFile("docs/a.pdf");
    runner->queueExitCode(4);
    EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), file, false)), OpenRemoteUriResult{true});
    EXPECT_THAT(actions(), ::testing::Contains("reveal " + file));
    EXPECT_THAT(logText().toStdString(), HasSubstr("[W] openInApp failed with error: "));
}

TEST_F(LinkOpenTest, NothingToShowIsAFailureWithoutAnAction)
{
    EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), "", false)), OpenRemoteUriResult{});
    EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), root() + "/missing", false)), OpenRemoteUriResult{});
    EXPECT_TRUE(fileManager->shownItems.isEmpty());
    EXPECT_TRUE(runner->calls().isEmpty());
}

// The desktop's download folder comes from xdg-user-dirs, as on a real desktop; everything else
// of the test's paths stays the fake's.
class UserDirsPaths : public platform::testing::FakePathService {
public:
    using FakePathService::FakePathService;
    QString downloadFolder() const override { return platform::StandardPathService().downloadFolder(); }
};

class OpenJudgementTest : public LinkOpenTest {
protected:
    void SetUp() override
    {
        LinkOpenTest::SetUp();
        paths = std::make_shared<UserDirsPaths>(root());
        platform::ServiceRegistry::instance().set<platform::PathService>(paths);
        homeVariable.emplace("HOME", paths->homeFolder().toLocal8Bit());
        configVariable.emplace("XDG_CONFIG_HOME", paths->configFolder().toLocal8Bit());
        writeFile(paths->configFolder() + "/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n");
        makeFolder("home/Descargas");
    }

    QString inHome(const QString& relative) const { return paths->homeFolder() + "/" + relative; }

    QString writeHomeFile(const QString& relative, const QByteArray& content, bool executable = false) const
    {
        const QString path = inHome(relative);
        writeFile(path, content);
        if (executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        return path;
    }

    QString symlinkInHome(const QString& relative, const QString& target) const
    {
        const QString path = inHome(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(QFile::link(target, path)) << path.toStdString();
        return path;
    }

    static QByteArray program()
    {
        QFile elf("/usr/bin/true");
        EXPECT_TRUE(elf.open(QIODevice::ReadOnly));
        return elf.readAll();
    }

    std::optional<testing::ScopedVariable> homeVariable;
    std::optional<testing::ScopedVariable> configVariable;
};

TEST_F(OpenJudgementTest, WhatALinkLeadsToIsJudgedByWhatItIsNotByItsName)
{
    const QByteArray elf = program();
    const QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n";
    const QString script = writeHomeFile("Downloads/evil.sh", "#!/bin/sh\nid\n", true);
    const QString descargas = writeHomeFile("Descargas/evil.pdf", pdf);
    const struct {
        const char* name;
        const char* mode;
        // Makes the file and answers the path the link names.
        std::function<QString()> make;
        // The real file the desktop is handed; the named path when empty.
        QString real;
        const char* action;
        OpenRemoteUriResult expected;
    } cases[] = {
        {"a program renamed to a text",
         "openInApp",
         [&] { return writeHomeFile("Team/notes.txt", elf, true); },
         {},
         "reveal",
         {true, false, true, "notes.txt"}},
        {"a program without an extension",
         "openInApp",
         [&] { return writeHomeFile("Team/tool", elf, true); },
         {},
         "reveal",
         {true, false, true, "tool"}},
        {"a script renamed to a text",
         "openInApp",
         [&] { return writeHomeFile("Team/readme.txt", "#!/bin/sh\nid\n", true); },
         {},
         "reveal",
         {true, false, true, "readme.txt"}},
        {"a script for an unknown interpreter",
         "openInApp",
         [&] { return writeHomeFile("Team/notes", "#!/opt/tool/run\nx\n"); },
         {},
         "reveal",
         {true, false, true, "notes"}},
        {"a desktop entry without an extension",
         "openInApp",
         [&] { return writeHomeFile("Team/launcher", "[Desktop Entry]\nType=Application\nExec=id\n"); },
         {},
         "reveal",
         {true, false, true, "launcher"}},
        {"a trailing dot",
         "openInApp",
         [&] { return writeHomeFile("Team/x.sh.", "id\n"); },
         {},
         "reveal",
         {true, false, true, "x.sh."}},
        {"a trailing blank",
         "openInApp",
         [&] { return writeHomeFile("Team/x.sh ", "id\n"); },
         {},
         "reveal",
         {true, false, true, "x.sh "}},
        {"a symlink to a script in the downloads",
         "openInApp",
         [&] { return symlinkInHome("Team/report.pdf", script); },
         script,
         "reveal",
         {true, true}},
        {"a symlink to a system program",
         "openInApp",
         [&] { return symlinkInHome("Team/report2.pdf", "/usr/bin/id"); },
         QFileInfo("/usr/bin/id").canonicalFilePath(),
         "reveal",
         {true, false, true, QFileInfo("/usr/bin/id").canonicalFilePath().section('/', -1)}},
        {"a folder symlink into the download folder",
         "openInApp",
         [&] { return symlinkInHome("Team/dl", inHome("Descargas")) + "/evil.pdf"; },
         descargas,
         "reveal",
         {true, true}},
        {"the download folder through the process's root",
         "openInApp",
         [&] { return "/proc/self/root" + descargas; },
         descargas,
         "reveal",
         {true, true}},
        {"a Python script",
         "openInApp",
         [&] { return writeHomeFile("Team/script.py", "print(1)\n"); },
         {},
         "reveal",
         {true, false, true, "script.py"}},
        {"a bash script",
         "openInApp",
         [&] { return writeHomeFile("Team/x.bash", "id\n"); },
         {},
         "reveal",
         {true, false, true, "x.bash"}},
        {"a package",
         "openInApp",
         [&] { return writeHomeFile("Team/x.deb", "!<arch>\ndebian-binary   \n"); },
         {},
         "reveal",
         {true, false, true, "x.deb"}},
        {"a Flatpak reference",
         "openInApp",
         [&] { return writeHomeFile("Team/x.flatpakref", "[Flatpak Ref]\n"); },
         {},
         "reveal",
         {true, false, true, "x.flatpakref"}},
        {"a system program",
         "openInApp",
         [] { return QStringLiteral("/usr/bin/id"); },
         QFileInfo("/usr/bin/id").canonicalFilePath(),
         "reveal",
         {true, false, true, QFileInfo("/usr/bin/id").canonicalFilePath().section('/', -1)}},
        {"the process's environment",
         "openInApp",
         [] { return QStringLiteral("/proc/self/environ"); },
         QFileInfo("/proc/self/environ").canonicalFilePath(),
         "reveal",
         {true, false, true, "environ"}},
        {"a program behind the chooser",
         "openWithDialog",
         [&] { return writeHomeFile("Team/slides.txt", elf, true); },
         {},
         "reveal",
         {true, false, true, "slides.txt"}},
        {"a system file behind the chooser",
         "openWithDialog",
         [] { return QStringLiteral("/etc/passwd"); },
         QFileInfo("/etc/passwd").canonicalFilePath(),
         "reveal",
         {true, false, true, "passwd"}},
        // Shares and USB sticks mark every file executable; their documents still open.
        {"a marked PDF", "openInApp", [&] { return writeHomeFile("Stick/a.pdf", pdf, true); }, {}, "app", {true}},
        {"a marked text",
         "openInApp",
         [&] { return writeHomeFile("Stick/notes.txt", "hello\n", true); },
         {},
         "app",
         {true}},
        {"a marked text without an extension",
         "openInApp",
         [&] { return writeHomeFile("Stick/notes", "hello\n", true); },
         {},
         "reveal",
         {true, false, true, "notes"}},
        {"a marked PDF behind the chooser",
         "openWithDialog",
         [&] { return writeHomeFile("Stick/b.pdf", pdf, true); },
         {},
         "chooser",
         {true}},
        {"a symlink to a document",
         "openInApp",
         [&] { return symlinkInHome("Team/latest.pdf", writeHomeFile("Team/v2.pdf", pdf)); },
         inHome("Team/v2.pdf"),
         "app",
         {true}},
        {"a PDF in a shared folder",
         "openInApp",
         [&] { return writeHomeFile("Team/plan.pdf", pdf); },
         {},
         "app",
         {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fileManager->shownItems.clear();
        chooser->opened.clear();
        runner->clearCalls();
        settings::setOpenFilesWith(c.mode);
        const QString path = c.make();
        const QString real = c.real.isEmpty() ? path : c.real;
        EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), path, false)), c.expected);
        EXPECT_EQ(actions(), QStringList{QString(c.action) + " " + real});
    }
}

TEST_F(OpenJudgementTest, TheDownloadFolderCountsWhereItsSymlinkLeads)
{
    // The download folder named by xdg-user-dirs is a symlink to a folder on another disk; a
    // link names the file there by its real path.
    QDir(inHome("Descargas")).removeRecursively();
    const QString disk = makeFolder("disk/downloads");
    symlinkInHome("Descargas", disk);
    const QString file = disk + "/a.pdf";
    writeFile(file, "%PDF-1.4\n");
    settings::setOpenFilesWith("openInApp");
    EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), file, false)), (OpenRemoteUriResult{true, true}));
    EXPECT_EQ(actions(), QStringList{"reveal " + file});
}

TEST_F(OpenJudgementTest, AnApplicationBundleIsRevealedNotOpened)
{
    const QString bundle = makeFolder("home/Team/Tool.app/Contents/MacOS").section('/', 0, -3);
    const QString folder = makeFolder("home/Team/Contents");
    EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), bundle, false)),
              (OpenRemoteUriResult{true, false, true, "Tool.app"}));
    EXPECT_EQ(awaitTask(openRemoteUri(session->notifications(), folder, false)), OpenRemoteUriResult{true});
    EXPECT_EQ(actions(), (QStringList{"reveal " + bundle, "folder " + folder}));
}

TEST(SystemFolders, TheUsersPlacesWinOverTheSystemsFolders)
{
    // The lists alone: no service is asked for.
    const QStringList linux = file::LinuxFileActions(nullptr, nullptr, {}, {}).systemFolders();
    const QStringList mac = file::MacFileActions(nullptr, {}, 14).systemFolders();
    const QStringList places{"/var/home/ana", "/run/media", "/run/user/1000/gvfs", "/mnt", "/var/lib/dropbox-root"};
    const struct {
        const char* path;
        bool mac;
        bool system;
    } cases[] = {
        {"/usr/bin/id", false, true},
        {"/lib64/ld-linux-x86-64.so.2", false, true},
        {"/libx32/x.so", false, true},
        {"/etc/passwd", false, true},
        {"/proc/1/environ", false, true},
        {"/var/lib/x", false, true},
        {"/run/user/1000/bus", false, true},
        {"/run/user/1000/gvfs/smb-share:server=nas,share=team/a.pdf", false, false},
        {"/run/media/ana/STICK/a.pdf", false, false},
        {"/var/home/ana/a.pdf", false, false},
        {"/var/lib/dropbox-root/Team/a.pdf", false, false},
        {"/var/home/bob/a.pdf", false, true},
        {"/home/ana/a.pdf", false, false},
        {"/srv/share/a.pdf", false, false},
        {"/usrlocal/a.pdf", false, false},
        {"/tmp/a.pdf", false, false},
        {"/System/Applications/Calculator.app", true, true},
        {"/Library/Scripts/x.scpt", true, true},
        {"/private/tmp/a.pdf", true, true},
        {"/Users/ana/a.pdf", true, false},
        {"/Volumes/Stick/a.pdf", true, false},
        {"/etc/hosts", true, false},  // on a Mac a symlink into /private, resolved before asking
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file::inSystemFolder(c.path, c.mac ? mac : linux, places), c.system);
    }
    // The root as a user's place would make nothing a system file.
    EXPECT_TRUE(file::inSystemFolder("/usr/bin/id", linux, {"/", ""}));
}

TEST(FileExtension, TrailingDotsAndBlanksAreIgnoredAsOtherSystemsDropThem)
{
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/a/install.sh", ".sh"},
        {"/a/x.sh.", ".sh"},
        {"/a/x.sh ", ".sh"},
        {"/a/x.sh. . ", ".sh"},
        {"/a/.profile", ""},
        {"/a/README", ""},
        {"/a.b/README", ""},
        {"x.tar.gz", ".gz"},
        {"...", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(file::extensionOf(c.path), c.extension) << c.path;
}

class RelinkTest : public LinkOpenTest {};

TEST_F(RelinkTest, PickerTextsFromALinkAreItsPlainShortenedName)
{
    const struct {
        QString missing;
        QString title;
        QStringList extensions;
    } cases[] = {
        {"/gone/plan.\r\nPlease select the file named salary.txt",
         "Could not find plan.Please select the file named salary.txt. Please select the file.",
         {"txt"}},
        {QString::fromUtf8("/gone/evil\u202Efdp.sh"), "Could not find evilfdp.sh. Please select the file.", {}},
        {"/gone/x.pdf);;All (*)", "Could not find x.pdf);;All (*). Please select the file.", {}},
        {"/gone/" + QString(100, 'a') + ".pdf",
         "Could not find " + QString(29, 'a') + QChar(0x2026) + QString(25, 'a') + ".pdf. Please select the file.",
         {"pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing.toStdString());
        awaitTask(pickLocalPathForRemoteUri(session->notifications(), c.missing, false));
        ASSERT_FALSE(picker->fileRequests().isEmpty());
        EXPECT_EQ(picker->fileRequests().last().title, c.title);
        EXPECT_EQ(picker->fileRequests().last().extensions, c.extensions);
    }
}

TEST_F(RelinkTest, APickedFileOfTheSameNameRelinksItsWholeFolder)
{
    const QString picked = makeFile("Volumes/Data/Team/plan.txt");
    const QString other = makeFile("Volumes/Data/Team/other.txt");
    picker->queueAnswer(picked);
    awaitTask(pickLocalPathForRemoteUri(session->notifications(), "/Users/user9/Shared/Team/plan.txt", false));

    ASSERT_EQ(picker->fileRequests().size(), 1);
    EXPECT_EQ(picker->fileRequests()[0].title, "Could not find plan.txt. Please select the file.");
    EXPECT_EQ(picker->fileRequests()[0].extensions, QStringList{"txt"});
    ASSERT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(historyStore->relinkedPaths()[0].src, "/Users/user9/Shared/Team");
    EXPECT_EQ(historyStore->relinkedPaths()[0].dst, root() + "/Volumes/Data/Team");
    EXPECT_EQ(notificationTitles(), QStringList{"Success"});

    // A neighbour of the missing file now resolves by itself.
    const LocalFromRemoteResult next =
        awaitTask(createLocalPathFromRemoteUri(buildLink({{"p", encodePayload("/Users/user9/Shared/Team/other.txt")}})));
    EXPECT_EQ(next, (LocalFromRemoteResult{other, true, false}));
}

TEST_F(RelinkTest, APickedFileOfAnotherNameRelinksJustThatPath)
{
    const QString picked = makeFile("x/plan-final.txt");
    picker->queueAnswer(picked);
    awaitTask(pickLocalPathForRemoteUri(session->notifications(), "gdrive/Team/plan.txt", true));
    EXPECT_EQ(picker->fileRequests()[0].title, "Could not find plan.txt. Please select the file.");
    ASSERT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(historyStore->relinkedPaths()[0].src, "gdrive/Team/plan.txt");
    EXPECT_EQ(historyStore->relinkedPaths()[0].dst, picked);
    EXPECT_EQ(actions(), QStringList{"app " + picked});
}

TEST_F(RelinkTest, CancellingStoresNothingAndSaysSo)
{
    awaitTask(pickLocalPathForRemoteUri(session->notifications(), "/gone/plan.txt", false));
    awaitTask(pickLocalPathForRemoteUri(session->notifications(), "/gone/Folder", false));
    EXPECT_EQ(picker->fileRequests().size(), 1);
    ASSERT_EQ(picker->folderRequests().size(), 1);
    EXPECT_EQ(picker->folderRequests()[0].title, "Could not find Folder. Please select the folder.");
    EXPECT_TRUE(historyStore->relinkedPaths().isEmpty());
    EXPECT_EQ(notificationTitles(), (QStringList{"Ups something went wrong", "Ups something went wrong"}));
}

TEST_F(RelinkTest, PickerTitlesSpeakTheUsersLanguage)
{
    const struct {
        const char* language;
        const char* file;
        const char* folder;
        const char* relink;
        const char* cancelButton;  // Qt's own label on the picker's button
    } cases[] = {
        {"de", "plan.txt wurde nicht gefunden. Bitte wählen Sie die Datei aus.",
         "Folder wurde nicht gefunden. Bitte wählen Sie den Ordner aus.",
         "Bitte wählen Sie einen neuen Ordner für plan.txt aus", "Abbrechen"},
        {"es", "No se encontró plan.txt. Seleccione el archivo.", "No se encontró Folder. Seleccione la carpeta.",
         "Seleccione una carpeta nueva para plan.txt", "Cancelar"},
        {"fr", "Could not find plan.txt. Please select the file.", "Could not find Folder. Please select the folder.",
         "Please select new folder for plan.txt", "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        settings::setString(settings::kLocaleLanguage, QString::fromLatin1(c.language));
        const qsizetype files = picker->fileRequests().size();
        const qsizetype folders = picker->folderRequests().size();
        awaitTask(pickLocalPathForRemoteUri(session->notifications(), "/gone/plan.txt", false));
        awaitTask(pickLocalPathForRemoteUri(session->notifications(), "/gone/Folder", false));
        awaitTask(
            relinkLocalPathForRemoteUri(session->notifications(), RelinkedPath{0, "/gone/Team/plan.txt", root()}));
        ASSERT_EQ(picker->fileRequests().size(), files + 1);
        ASSERT_EQ(picker->folderRequests().size(), folders + 2);
        EXPECT_EQ(picker->fileRequests()[files].title, QString::fromUtf8(c.file));
        EXPECT_EQ(picker->folderRequests()[folders].title, QString::fromUtf8(c.folder));
        EXPECT_EQ(picker->folderRequests()[folders + 1].title, QString::fromUtf8(c.relink));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").remove('&'), QString::fromUtf8(c.cancelButton));
    }
}

TEST_F(RelinkTest, ThePickerStartsInTheNearestFolderThatIsStillThere)
{
    const QString team = makeFolder("Shared/Team");
    const struct {
        QString missing;
        QString startFolder;
    } cases[] = {
        {team + "/plan.txt", team},                      // only the file went
        {team + "/Old/Sub/plan.txt", team},              // whole folders went with it
        {team + "/Old/Sub", team},                       // a folder, picked with the folder picker
        {"gdrive/Team/plan.txt", paths->homeFolder()},   // a drive this machine lacks
        {"/Users/user9/plan.txt", paths->homeFolder()},  // nothing of it below "/"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing.toStdString());
        const qsizetype files = picker->fileRequests().size();
        const qsizetype folders = picker->folderRequests().size();
        awaitTask(pickLocalPathForRemoteUri(session->notifications(), c.missing, false));
        if (picker->fileRequests().size() > files)
            EXPECT_EQ(picker->fileRequests().last().startFolder, c.startFolder);
        else
            EXPECT_EQ(picker->folderRequests().value(folders).startFolder, c.startFolder);
    }
    EXPECT_EQ(picker->fileRequests().size() + picker->folderRequests().size(), std::size(cases));
}

TEST_F(RelinkTest, APickInADownloadFolderIsRevealedAndRemembered)
{
    const QString picked = makeFile("Downloads/plan.txt");
    picker->queueAnswer(picked);
    awaitTask(pickLocalPathForRemoteUri(session->notifications(), "/gone/plan.txt", false));
    EXPECT_EQ(fileManager->shownItems, QStringList{picked});
    EXPECT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(notificationTitles(), QStringList{"Download folder detected"});
}

TEST_F(RelinkTest, AChosenFolderReplacesTheWholePath)
{
    const QString chosen = makeFolder("new/Folder");
    picker->queueAnswer(chosen);
    awaitTask(pickLocalPathForRemoteUri(session->notifications(), "/gone/Folder", false));
    ASSERT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(historyStore->relinkedPaths()[0].src, "/gone/Folder");
    EXPECT_EQ(fileManager->shownFolders, QStringList{chosen});
}

TEST_F(RelinkTest, RelinkingAnEntryReplacesItsDestination)
{
    RelinkedPath entry{0, "/gone/Team/plan.txt", root() + "/old"};
    historyStore->saveRelinkedPath(entry);
    const QString chosen = makeFolder("newer");
    picker->queueAnswer(chosen);
    EXPECT_TRUE(awaitTask(relinkLocalPathForRemoteUri(session->notifications(), entry)));
    EXPECT_EQ(picker->folderRequests()[0].title, "Please select new folder for plan.txt");
    EXPECT_EQ(picker->folderRequests()[0].startFolder, root() + "/old");
    ASSERT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(historyStore->relinkedPaths()[0].dst, chosen);

    EXPECT_FALSE(
        awaitTask(relinkLocalPathForRemoteUri(session->notifications(), RelinkedPath{entry.id, std::nullopt, chosen})));
    EXPECT_FALSE(awaitTask(relinkLocalPathForRemoteUri(session->notifications(), entry)));  // cancelled
    EXPECT_EQ(picker->folderRequests().size(), 2);
}

TEST_F(RelinkTest, ClipboardLinesCarryPathsWhenAsked)
{
    const QList<UriResult> list{{"/a", "L1"}, {"/b c", "L2"}};
    EXPECT_EQ(clipboardText(list, true), "/a\tL1\n/b c\tL2");
    EXPECT_EQ(clipboardText(list, false), "L1\nL2");
    EXPECT_EQ(clipboardText({{"/a", "L1"}}, true), "/a\tL1");

    appState().copyLocalPathOnMultiLink = false;
    awaitTask(copyAllRemoteUrisToClipboard(list));
    EXPECT_EQ(clipboard->text(), "L1\nL2");
}

}  // namespace
}  // namespace orvelle::link
