#include "core/files/file.h"
#include "core/files/file_kind.h"
#include "platform_fixture.h"

#include <QFile>

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace orvelle {
namespace {

using ::testing::UnorderedElementsAre;

TEST(FileNames, IsFileDecidesByTheNameAlone)
{
    const struct {
        const char* path;
        bool isFile;
    } cases[] = {
        {"/a/b/report.pdf", true},
        {"/a/b/Folder", false},
        {"/a/b/.profile", false},
        {"C:", false},
        {"C:\\", false},
        {"/a/b.d/Folder", false},  // a dot in a parent does not count
        {"/a/b/archive.tar.gz", true},
        {"/a/b/report.pdf/", true},  // trailing separator ignored
        {"plan.txt", true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(file::isFile(QString::fromUtf8(c.path)), c.isFile) << c.path;
}

TEST(FileNames, BasenameIsTheLastComponent)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/a/b/report.pdf", "report.pdf"},
        {"/a/b/Folder/", "Folder"},
        {"/a/b/Folder//", "Folder"},
        {"report.pdf", "report.pdf"},
        {"/", "/"},
        {"", ""},
        {"/Users/me/My Drive/Ü n;x", "Ü n;x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file::basename(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

using FileProbes = testing::PlatformTest;

TEST_F(FileProbes, ExistenceProbesTellFilesFromFolders)
{
    const QString folder = makeFolder("probe/folder with blank");
    const QString file = makeFile("probe/quote\"semi;colon.txt");
    const QString missing = root() + "/probe/missing";
    const QString fifo = root() + "/probe/pipe.txt";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString path;
        bool local, isFile, isFolder, isSpecial;
    } cases[] = {
        {folder, true, false, true, false},
        {file, true, true, false, false},
        {missing, false, false, false, false},
        {QString(), false, false, false, false},
        {fifo, true, true, false, true},
        {"/dev/null", true, true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QCoro::waitFor(file::isLocalPath(c.path)), c.local) << c.path.toStdString();
        EXPECT_EQ(QCoro::waitFor(file::folderExists(c.path)), c.isFolder) << c.path.toStdString();
        using Kind = file::ResolvedTarget::Kind;
        const Kind kind = QCoro::waitFor(file::resolveTarget(c.path)).kind;
        EXPECT_EQ(kind == Kind::regularFile || kind == Kind::special, c.isFile) << c.path.toStdString();
        EXPECT_EQ(kind == Kind::folder, c.isFolder) << c.path.toStdString();
        EXPECT_EQ(kind == Kind::special, c.isSpecial) << c.path.toStdString();
    }
}

TEST_F(FileProbes, GetAllFolderPathsListsOnlyDirectSubFolders)
{
    makeFile("list/a.txt");
    makeFile("list/b.pdf");
    makeFolder("list/Sub/deeper");
    makeFolder("list/Other Folder");
    ASSERT_TRUE(QFile::link(root() + "/list/Sub", root() + "/list/LinkToSub"));
    ASSERT_TRUE(QFile::link(root() + "/list/a.txt", root() + "/list/LinkToFile"));

    EXPECT_THAT(QCoro::waitFor(file::getAllFolderPaths(root() + "/list")),
                UnorderedElementsAre(root() + "/list/Sub", root() + "/list/Other Folder", root() + "/list/LinkToSub"));
    // A trailing separator does not double up in the results.
    EXPECT_THAT(QCoro::waitFor(file::getAllFolderPaths(root() + "/list/Sub/")),
                UnorderedElementsAre(root() + "/list/Sub/deeper"));
}

TEST_F(FileProbes, GetAllFolderPathsOfAMissingFolderOrAFileIsEmpty)
{
    makeFile("only/a.txt");
    EXPECT_TRUE(QCoro::waitFor(file::getAllFolderPaths(root() + "/nowhere")).isEmpty());
    EXPECT_TRUE(QCoro::waitFor(file::getAllFolderPaths(root() + "/only/a.txt")).isEmpty());
}

TEST_F(FileProbes, VolumeFoldersFollowTheDesktop)
{
    const QString system = makeFolder("system");
    makeFolder("system/Volumes/Macintosh HD");
    makeFolder("system/Volumes/Data");
    makeFolder("system/media/tester/USB STICK");
    makeFolder("system/run/media/tester/Backup");
    makeFolder("system/run/media/other/NotMine");
    makeFolder("system/mnt/nas");
    const QString share = makeFolder("run/user/1000/gvfs/smb-share:server=nas,share=team");
    qputenv("USER", "tester");

    useProfile(platform::OsFamily::macOS, 14, system);
    EXPECT_THAT(QCoro::waitFor(file::getVolumeFolders()),
                UnorderedElementsAre(system + "/Volumes/Macintosh HD", system + "/Volumes/Data"));

    useProfile(platform::OsFamily::linuxDesktop, 6, system);
    const auto linuxVolumes = UnorderedElementsAre(system + "/media/tester/USB STICK",
                                                   system + "/run/media/tester/Backup", system + "/mnt/nas", share);
    EXPECT_THAT(QCoro::waitFor(file::getVolumeFolders()), linuxVolumes);

    // Started without USER, the account's own name still finds its mounts.
    qunsetenv("USER");
    paths().setCurrentUserName("tester");
    EXPECT_THAT(QCoro::waitFor(file::getVolumeFolders()), linuxVolumes);
}

}  // namespace
}  // namespace orvelle
