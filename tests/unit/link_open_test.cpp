#include "link_fixture.h"
#include "links/link.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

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
        runner = std::make_shared<platform::testing::RecordingProcessRunner>();
        platform::ServiceRegistry::instance().set<platform::ProcessRunner>(runner);
        settings::setOpenFilesWith(c.mode);
        settings::setAllowFileOpenInDownloadDirectory(c.allowDownloads);

        QString path = root() + "/" + c.file;
        if (path.endsWith('/')) {
            path.chop(1);
            QDir().mkpath(path);
        } else {
            writeFile(path, "x");
        }
        EXPECT_EQ(awaitTask(openRemoteUri(path, c.inParent)), c.expected);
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
        EXPECT_EQ(awaitTask(openRemoteUri(file, false)), OpenRemoteUriResult{true});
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
            EXPECT_EQ(awaitTask(openRemoteUri(special, false)), OpenRemoteUriResult{true});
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
    EXPECT_EQ(awaitTask(openRemoteUri(file, false)), OpenRemoteUriResult{true});
    EXPECT_THAT(actions(), ::testing::Contains("reveal " + file));
    EXPECT_THAT(logText().toStdString(), HasSubstr("[W] openInApp failed with error: "));
}

TEST_F(LinkOpenTest, NothingToShowIsAFailureWithoutAnAction)
{
    EXPECT_EQ(awaitTask(openRemoteUri("", false)), OpenRemoteUriResult{});
    EXPECT_EQ(awaitTask(openRemoteUri(root() + "/missing", false)), OpenRemoteUriResult{});
    EXPECT_TRUE(fileManager->shownItems.isEmpty());
    EXPECT_TRUE(runner->calls().isEmpty());
}

class RelinkTest : public LinkOpenTest {};

TEST_F(RelinkTest, APickedFileOfTheSameNameRelinksItsWholeFolder)
{
    const QString picked = makeFile("Volumes/Data/Team/plan.txt");
    const QString other = makeFile("Volumes/Data/Team/other.txt");
    picker->queueAnswer(picked);
    awaitTask(pickLocalPathForRemoteUri("/Users/user9/Shared/Team/plan.txt", false));

    ASSERT_EQ(picker->fileRequests().size(), 1);
    EXPECT_EQ(picker->fileRequests()[0].title, "Could not find /Users/user9/Shared/Team/plan.txt. Please select the file.");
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
    awaitTask(pickLocalPathForRemoteUri("gdrive/Team/plan.txt", true));
    EXPECT_EQ(picker->fileRequests()[0].title, "Could not find gdrive/Team/plan.txt. Please select the file.");
    ASSERT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(historyStore->relinkedPaths()[0].src, "gdrive/Team/plan.txt");
    EXPECT_EQ(historyStore->relinkedPaths()[0].dst, picked);
    EXPECT_EQ(actions(), QStringList{"app " + picked});
}

TEST_F(RelinkTest, CancellingStoresNothingAndSaysSo)
{
    awaitTask(pickLocalPathForRemoteUri("/gone/plan.txt", false));
    awaitTask(pickLocalPathForRemoteUri("/gone/Folder", false));
    EXPECT_EQ(picker->fileRequests().size(), 1);
    ASSERT_EQ(picker->folderRequests().size(), 1);
    EXPECT_EQ(picker->folderRequests()[0].title, "Could not find /gone/Folder. Please select the folder.");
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
        {"de", "/gone/plan.txt wurde nicht gefunden. Bitte wählen Sie die Datei aus.",
         "/gone/Folder wurde nicht gefunden. Bitte wählen Sie den Ordner aus.",
         "Bitte wählen Sie einen neuen Ordner für /gone/Team/plan.txt aus", "Abbrechen"},
        {"es", "No se encontró /gone/plan.txt. Seleccione el archivo.",
         "No se encontró /gone/Folder. Seleccione la carpeta.",
         "Seleccione una carpeta nueva para /gone/Team/plan.txt", "Cancelar"},
        {"fr", "Could not find /gone/plan.txt. Please select the file.",
         "Could not find /gone/Folder. Please select the folder.", "Please select new folder for /gone/Team/plan.txt",
         "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        settings::setString(settings::kLocaleLanguage, QString::fromLatin1(c.language));
        const qsizetype files = picker->fileRequests().size();
        const qsizetype folders = picker->folderRequests().size();
        awaitTask(pickLocalPathForRemoteUri("/gone/plan.txt", false));
        awaitTask(pickLocalPathForRemoteUri("/gone/Folder", false));
        awaitTask(relinkLocalPathForRemoteUri(RelinkedPath{0, "/gone/Team/plan.txt", root()}));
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
        awaitTask(pickLocalPathForRemoteUri(c.missing, false));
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
    awaitTask(pickLocalPathForRemoteUri("/gone/plan.txt", false));
    EXPECT_EQ(fileManager->shownItems, QStringList{picked});
    EXPECT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(notificationTitles(), QStringList{"Download folder detected"});
}

TEST_F(RelinkTest, AChosenFolderReplacesTheWholePath)
{
    const QString chosen = makeFolder("new/Folder");
    picker->queueAnswer(chosen);
    awaitTask(pickLocalPathForRemoteUri("/gone/Folder", false));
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
    EXPECT_TRUE(awaitTask(relinkLocalPathForRemoteUri(entry)));
    EXPECT_EQ(picker->folderRequests()[0].title, "Please select new folder for /gone/Team/plan.txt");
    EXPECT_EQ(picker->folderRequests()[0].startFolder, root() + "/old");
    ASSERT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(historyStore->relinkedPaths()[0].dst, chosen);

    EXPECT_FALSE(awaitTask(relinkLocalPathForRemoteUri(RelinkedPath{entry.id, std::nullopt, chosen})));
    EXPECT_FALSE(awaitTask(relinkLocalPathForRemoteUri(entry)));  // cancelled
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
