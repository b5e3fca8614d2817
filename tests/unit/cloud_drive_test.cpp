#include "core/drives/cloud_drive.h"
#include "platform/runtime/standard_path_service.h"
#include "platform_fixture.h"

#include <QDir>
#include <QTest>

#include <gmock/gmock.h>

#include <stdexcept>

namespace orvelle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

class MacCloudDrives : public testing::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        useProfile(platform::OsFamily::macOS, 14);
    }

    QString storage() const { return paths().libraryFolder() + "/CloudStorage"; }
    QString home() const { return paths().homeFolder(); }
    static CloudDrivePathMap discover() { return QCoro::waitFor(cloud_drive::getCloudDrivePaths()); }
};

TEST_F(MacCloudDrives, FindsGoogleDriveAccountsAndDropbox)
{
    QDir().mkpath(storage() + "/GoogleDrive-a@example.com/My Drive");
    QDir().mkpath(storage() + "/GoogleDrive-b@example.com/Shared drives");
    QDir().mkpath(storage() + "/Dropbox");
    QDir().mkpath(home() + "/Dropbox");

    const CloudDrivePathMap map = discover();
    EXPECT_THAT(map.keys(), UnorderedElementsAre("gdrive", "Dropbox"));
    EXPECT_THAT(map.value("gdrive"), UnorderedElementsAre(storage() + "/GoogleDrive-a@example.com/My Drive",
                                                          storage() + "/GoogleDrive-b@example.com"));
    // The CloudStorage Dropbox wins over the classic folder in the home folder.
    EXPECT_THAT(map.value("Dropbox"), ElementsAre(storage() + "/Dropbox"));
}

TEST_F(MacCloudDrives, KeyIsTheFolderNameUpToTheFirstDash)
{
    QDir().mkpath(storage() + "/Dropbox-Team Space");
    QDir().mkpath(storage() + "/OneDrive-Contoso-Ltd");
    QDir().mkpath(storage() + "/Box");
    QDir().mkpath(storage() + "/Google Drive-old@example.com");
    QDir().mkpath(storage() + "/-nameless");
    QDir().mkpath(home() + "/Dropbox");
    writeFile(storage() + "/Stray-file.txt", "x");

    const CloudDrivePathMap map = discover();
    EXPECT_THAT(map.keys(), UnorderedElementsAre("Dropbox", "OneDrive", "Box", "gdrive"));
    EXPECT_THAT(map.value("Dropbox"), ElementsAre(storage() + "/Dropbox-Team Space"));
    EXPECT_THAT(map.value("OneDrive"), ElementsAre(storage() + "/OneDrive-Contoso-Ltd"));
    EXPECT_THAT(map.value("Box"), ElementsAre(storage() + "/Box"));
    EXPECT_THAT(map.value("gdrive"), ElementsAre(storage() + "/Google Drive-old@example.com"));
}

TEST_F(MacCloudDrives, HomeDropboxWhenCloudStorageHasNone)
{
    QDir().mkpath(home() + "/Dropbox");
    EXPECT_EQ(discover(), (CloudDrivePathMap{{"Dropbox", {home() + "/Dropbox"}}}));
}

TEST_F(MacCloudDrives, EmptyResultIsNotCachedButAFoundOneIs)
{
    EXPECT_TRUE(discover().isEmpty());

    // Nothing was cached, so a drive that appears is seen by the next call.
    QDir().mkpath(storage() + "/GoogleDrive-a");
    const CloudDrivePathMap first = discover();
    EXPECT_EQ(first, (CloudDrivePathMap{{"gdrive", {storage() + "/GoogleDrive-a"}}}));

    // Once found, the map stays for the rest of the process.
    QDir().mkpath(storage() + "/Dropbox");
    QDir().mkpath(storage() + "/GoogleDrive-a/My Drive");
    EXPECT_EQ(discover(), first);
}

class ThrowingPathService : public platform::testing::FakePathService {
public:
    using FakePathService::FakePathService;
    QString libraryFolder() const override { throw std::runtime_error("no library here"); }
};

TEST_F(MacCloudDrives, UnavailableLibraryFolderGivesAnEmptyMapAndALogLine)
{
    platform::ServiceRegistry::instance().set<platform::PathService>(std::make_shared<ThrowingPathService>(root()));
    EXPECT_TRUE(discover().isEmpty());
    EXPECT_THAT(logText().toStdString(), HasSubstr("[E] getLibraryDirectory error: no library here\n"));
}

TEST(CloudDriveNames, MapKeyToName)
{
    EXPECT_EQ(cloud_drive::mapKeyToName("gdrive"), "Google Drive");
    EXPECT_EQ(cloud_drive::mapKeyToName("Dropbox"), "Dropbox");
    EXPECT_EQ(cloud_drive::mapKeyToName("OneDrive"), "OneDrive");
}

TEST(CloudDriveUser, UsernameComesFromUserAndMustNotBeEmpty)
{
    const QByteArray saved = qgetenv("USER");
    const bool wasSet = qEnvironmentVariableIsSet("USER");

    qputenv("USER", "user1");
    EXPECT_EQ(cloud_drive::getUsername(), "user1");
    EXPECT_EQ(cloud_drive::getEnv(), std::optional<QString>("user1"));

    for (const bool set : {true, false}) {
        if (set)
            qputenv("USER", "");
        else
            qunsetenv("USER");
        try {
            cloud_drive::getUsername();
            ADD_FAILURE() << "no error without a user name";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Failed to get username from env");
        }
    }
    EXPECT_EQ(cloud_drive::getEnv(), std::nullopt);

    if (wasSet)
        qputenv("USER", saved);
}

using UserNames = testing::PlatformTest;

TEST_F(UserNames, UserComesFirstThenTheAccountDatabase)
{
    const QByteArray saved = qgetenv("USER");
    const bool wasSet = qEnvironmentVariableIsSet("USER");
    const struct {
        std::optional<QByteArray> user;  // unset when absent
        QString account;                 // unknown to the account database when empty
        QString expected;                // the error when empty
    } cases[] = {
        {"user1", "account1", "user1"},
        {"", "account1", "account1"},
        {std::nullopt, "account1", "account1"},
        {"", "", ""},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.user ? "USER=\"" + c.user->toStdString() + "\"" : "USER unset") + ", account \"" +
                     c.account.toStdString() + "\"");
        if (c.user)
            qputenv("USER", *c.user);
        else
            qunsetenv("USER");
        paths().setCurrentUserName(c.account);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(cloud_drive::getUsername(), c.expected);
            continue;
        }
        try {
            cloud_drive::getUsername();
            ADD_FAILURE() << "no error without a user name";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Failed to get username from env");
        }
    }

    if (wasSet)
        qputenv("USER", saved);
    else
        qunsetenv("USER");
}

using UserHomes = testing::PlatformTest;

TEST_F(UserHomes, HomePlaceholderFollowsTheDesktop)
{
    EXPECT_EQ(cloud_drive::getUserHomeFolder("user1"), "/Users/user1");

    useProfile(platform::OsFamily::linuxDesktop, 6);
    paths().setHomeFolderOfUser("user1", "/srv/homes/user1/");
    EXPECT_EQ(cloud_drive::getUserHomeFolder("user1"), "/srv/homes/user1");
    // An account this machine does not know still gets the usual place.
    EXPECT_EQ(cloud_drive::getUserHomeFolder("stranger"), "/home/stranger");
}

// The real account database: root is in every one of them.
TEST(StandardPaths, AccountDatabaseKnowsRoot)
{
    platform::StandardPathService paths;
    EXPECT_EQ(paths.homeFolderOfUser("root"), "/root");
    EXPECT_EQ(paths.homeFolderOfUser("no-such-user-orvelle"), "");
}

class LinuxCloudDrives : public testing::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        system = makeFolder("system");
        useProfile(platform::OsFamily::linuxDesktop, 6, system);
    }

    QString home() const { return paths().homeFolder(); }
    QString config() const { return paths().configFolder(); }
    static CloudDrivePathMap discover() { return QCoro::waitFor(cloud_drive::getCloudDrivePaths()); }
    void mountTable(const QByteArray& text) const { writeFile(system + "/proc/self/mounts", text); }

    QString system;
};

TEST_F(LinuxCloudDrives, ADiscoveryStartedAheadIsTakenByTheNextCall)
{
    QDir().mkpath(home() + "/Dropbox");
    cloud_drive::discoverAhead();
    QTest::qWait(300);
    // Gone since the discovery ran: the next call answers with what that one found.
    QDir(home() + "/Dropbox").removeRecursively();
    EXPECT_EQ(discover(), (CloudDrivePathMap{{"Dropbox", {home() + "/Dropbox"}}}));
}

TEST_F(LinuxCloudDrives, DropboxAccountsFromInfoJsonBeforeTheHomeFolder)
{
    const QString personal = makeFolder("data/Dropbox (Personal)");
    const QString business = makeFolder("data/Dropbox (Acme)");
    QDir().mkpath(home() + "/Dropbox");
    writeFile(home() + "/.dropbox/info.json",
              QStringLiteral(R"({"business": {"path": "%1", "host": 1}, "personal": {"path": "%2/"},
                                 "gone": {"path": "/nowhere/Dropbox"}})")
                  .arg(business, personal)
                  .toUtf8());

    EXPECT_EQ(discover(), (CloudDrivePathMap{{"Dropbox", {personal, business}}}));
}

TEST_F(LinuxCloudDrives, ClassicFoldersWithoutClientConfiguration)
{
    QDir().mkpath(home() + "/Dropbox");
    QDir().mkpath(home() + "/OneDrive");
    QDir().mkpath(home() + "/Nextcloud");
    writeFile(home() + "/.dropbox/info.json", "not json");

    EXPECT_EQ(discover(), (CloudDrivePathMap{{"Dropbox", {home() + "/Dropbox"}},
                                             {"OneDrive", {home() + "/OneDrive"}},
                                             {"Nextcloud", {home() + "/Nextcloud"}}}));
}

TEST_F(LinuxCloudDrives, OneDriveAndNextcloudFromTheirConfiguration)
{
    QDir().mkpath(home() + "/OneDrive");  // configured elsewhere: not used
    QDir().mkpath(home() + "/Cloud/Work OneDrive");
    const QString workCloud = makeFolder("data/nc work");
    QDir().mkpath(home() + "/Nextcloud2");
    writeFile(config() + "/onedrive/config",
              "# sync_dir = \"~/Old\"\nsync_dir = \"~/Cloud/Work OneDrive\"\nskip_file = \"~*|.~*\"\n");
    writeFile(config() + "/Nextcloud/nextcloud.cfg",
              QStringLiteral("[General]\n0\\Folders\\9\\localPath=/general/is/ignored\n"
                             "[Accounts]\n0\\Folders\\1\\localPath=%1/\n0\\Folders\\1\\paused=false\n"
                             "1\\FoldersWithPlaceholders\\2\\localPath=~/Nextcloud2/\n"
                             "1\\Folders\\3\\localPath=/missing/folder/\n")
                  .arg(workCloud)
                  .toUtf8());

    EXPECT_EQ(discover(), (CloudDrivePathMap{{"OneDrive", {home() + "/Cloud/Work OneDrive"}},
                                             {"Nextcloud", {workCloud, home() + "/Nextcloud2"}}}));
}

TEST_F(LinuxCloudDrives, RcloneMountsOfWholeRemotesUnderTheProvidersKeys)
{
    const QString gdrive = makeFolder("mnt/google drive");
    const QString box = makeFolder("mnt/dropbox");
    const QString sub = makeFolder("mnt/sub");
    const QString od = makeFolder("mnt/od");
    const QString crypt = makeFolder("mnt/crypt");
    writeFile(config() + "/rclone/rclone.conf",
              "[gd]\ntype = drive\nscope = drive\n\n[db]\ntype = dropbox\n\n[work od]\ntype = onedrive\n"
              "[secret]\ntype = crypt\nremote = gd:secret\n");
    auto escaped = [](QString path) { return path.replace(" ", "\\040").toUtf8(); };
    mountTable(
        "proc /proc proc rw,nosuid 0 0\n"
        "gd: " +
        escaped(gdrive) +
        " fuse.rclone rw,nosuid,nodev,relatime,user_id=1000 0 0\n"
        "db:/ " +
        escaped(box) +
        "/ fuse.rclone rw 0 0\n"
        "gd:Team " +
        escaped(sub) +
        " fuse.rclone rw 0 0\n"
        "work\\040od: " +
        escaped(od) +
        " fuse.rclone rw 0 0\n"
        "secret: " +
        escaped(crypt) +
        " fuse.rclone rw 0 0\n"
        "gd: /not/mounted/anymore fuse.rclone rw 0 0\n"
        "//nas/share " +
        escaped(sub) + " cifs rw 0 0\n");

    EXPECT_EQ(discover(), (CloudDrivePathMap{{"gdrive", {gdrive}}, {"Dropbox", {box}}, {"OneDrive", {od}}}));
}

TEST_F(LinuxCloudDrives, AFailureIsHandledAtTheOperationsBoundary)
{
    // No path service at all: a wiring fault, caught where the discovery is asked for.
    platform::ServiceRegistry::instance().clear();
    useProfile(platform::OsFamily::linuxDesktop, 6, system);
    EXPECT_TRUE(discover().isEmpty());
    EXPECT_THAT(logText().toStdString(),
                HasSubstr("[E] Error during getCloudDrivePaths with platform service not registered"));
}

TEST_F(LinuxCloudDrives, NothingFoundIsAnEmptyMap)
{
    mountTable("proc /proc proc rw 0 0\n");
    EXPECT_TRUE(discover().isEmpty());
    QDir().mkpath(home() + "/Nextcloud");
    EXPECT_EQ(discover(), (CloudDrivePathMap{{"Nextcloud", {home() + "/Nextcloud"}}}));
}

}  // namespace
}  // namespace orvelle
