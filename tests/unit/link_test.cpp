#include "link_fixture.h"
#include "core/links/link.h"

#include <QFile>

#include <gmock/gmock.h>

#include <unistd.h>

namespace orvelle::link {
namespace {

using ::testing::HasSubstr;
using testing::awaitTask;

QString linkFor(const QString& payload)
{
    return buildLink({{"p", encodePayload(payload)}});
}

class LinkDecodeTest : public testing::LinkTest {
protected:
    LocalFromRemoteResult resolve(const QString& link) { return awaitTask(createLocalPathFromRemoteUri(link)); }
    QStringList openedLinks()
    {
        QStringList links;
        for (const OpenedLink& entry : historyStore->openedLinks())
            links << entry.clickedLink.value_or("") + " -> " + entry.dstPath.value_or("");
        return links;
    }
};

TEST_F(LinkDecodeTest, ALinkMadeHereResolvesAndIsRecorded)
{
    const QString file = makeFile("elsewhere/a b.txt");
    const QString link = awaitTask(createRemoteUri(file, false));
    EXPECT_EQ(resolve(link), (LocalFromRemoteResult{file, true, false}));
    EXPECT_EQ(openedLinks(), QStringList{link + " -> " + file});
}

TEST_F(LinkDecodeTest, DriveKeysTryEachRootInOrder)
{
    const QString first = makeFolder("drives/one");
    const QString second = makeFolder("drives/two");
    const QString target = makeFile("drives/two/Team/plan.txt");
    setDrives({{"gdrive", {first, second}}});
    EXPECT_EQ(resolve(linkFor("gdrive/Team/plan.txt")), (LocalFromRemoteResult{target, true, false}));
}

TEST_F(LinkDecodeTest, UserPlaceholdersMapToThisUsersHome)
{
    const QString desktop = makeFile("users/user2/Desktop/a.txt");
    EXPECT_EQ(resolve(linkFor("{user}/Desktop/a.txt?inp=1")), (LocalFromRemoteResult{desktop, true, true}));
    EXPECT_EQ(getUsernameAdjustedPath("/x/{username}/y/{username}"), "/x/user2/y/user2");
    EXPECT_EQ(getUsernameAdjustedPath("/plain"), "/plain");
}

TEST_F(LinkDecodeTest, OnlyTheLastOpenInParentMarkerIsCut)
{
    const LocalFromRemoteResult result = resolve(linkFor("/nowhere/x?inp=1?inp=1"));
    EXPECT_EQ(result, (LocalFromRemoteResult{"/nowhere/x?inp=1", false, true}));
}

TEST_F(LinkDecodeTest, WindowsPathsFindTheirVolume)
{
    const QString data = makeFile("data/x.txt");
    EXPECT_EQ(awaitTask(getDriveAdjustedPath("C:" + data)), (DriveAdjustResult{data, true}));

    const QString mounts = root() + "/sys/mnt";
    makeFolder("sys/mnt/a-volume");
    const QString second = makeFile("sys/mnt/b-volume/Team/plan.txt");
    makeFolder("sys/mnt/c-volume");
    EXPECT_EQ(awaitTask(getDriveAdjustedPath("//server/share/Team/plan.txt")), (DriveAdjustResult{second, true}));
    // A volume named after the share is preferred over the listing order.
    const QString share = makeFile("sys/mnt/zz-share/Team/plan.txt");
    EXPECT_EQ(awaitTask(getDriveAdjustedPath("//server/zz-share/Team/plan.txt")), (DriveAdjustResult{share, true}));
    EXPECT_EQ(awaitTask(getDriveAdjustedPath("//server/")), (DriveAdjustResult{"server/", false}));
    EXPECT_EQ(awaitTask(getDriveAdjustedPath("D:/missing")), (DriveAdjustResult{"missing", false}));
    // Neither a drive nor a share: looked for as it stands.
    for (const QString plain : {"c:/x", "C:x", "///x", "//server"})
        EXPECT_EQ(awaitTask(getDriveAdjustedPath(plain)), (DriveAdjustResult{plain, false})) << plain.toStdString();
}

TEST_F(LinkDecodeTest, SharesTheFileManagerMountedAreMatchedByServerAndShare)
{
    // gvfs names a mount after its server and share, lower-cased and percent-escaped.
    const QString gvfs = "run/user/1000/gvfs/";
    const QString team = makeFolder(gvfs + "smb-share:server=fileserver,share=team");
    const QString plan = makeFile(gvfs + "smb-share:server=fileserver,share=team/plan.txt");
    makeFile(gvfs + "smb-share:server=fileserver,share=other,user=me/elsewhere.txt");
    makeFile(gvfs + "smb-share:server=otherserver,share=team/elsewhere.txt");
    const QString docs = makeFile(gvfs + "smb-share:domain=corp,server=nas.local,share=my%20docs,user=bob/a.txt");
    // An ordinary volume that holds the same names: the mounted share comes first.
    makeFile("sys/mnt/backup/plan.txt");

    const struct {
        QString path;
        DriveAdjustResult expected;
    } cases[] = {
        {"//FileServer/Team/plan.txt", {plan, true}},
        {"//FileServer/Team", {team, true}},
        {"//NAS.local/My Docs/a.txt", {docs, true}},
        // Another share of the same server, or the same share name on another server, is not it.
        {"//FileServer/Team/elsewhere.txt", {"elsewhere.txt", false}},
    };
    for (const auto& c : cases) EXPECT_EQ(awaitTask(getDriveAdjustedPath(c.path)), c.expected) << c.path.toStdString();

    EXPECT_EQ(resolve(linkFor("//FileServer/Team/plan.txt")), (LocalFromRemoteResult{plan, true, false}));
}

TEST_F(LinkDecodeTest, AVolumeRootThatCannotBeListedIsSkipped)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root lists folders whatever their permissions; ctest runs this case again as a user";
    const QString share = makeFile("run/user/1000/gvfs/smb-share:server=fileserver,share=team/plan.txt");
    makeFolder("sys/mnt/nas");
    const QString mounts = root() + "/sys/mnt";
    ASSERT_TRUE(QFile::setPermissions(mounts, {}));
    const struct Restore {
        QString folder;
        ~Restore() { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } restore{mounts};
    const QString relinked = makeFile("relinked/Team/x.txt");
    historyStore->saveRelinkedPath(RelinkedPath{0, "//FileServer", root() + "/relinked"});

    EXPECT_EQ(resolve(linkFor("//FileServer/Team/x.txt")), (LocalFromRemoteResult{relinked, true, false}));
    EXPECT_EQ(resolve(linkFor("//FileServer/Team/plan.txt")), (LocalFromRemoteResult{share, true, false}));
    EXPECT_THAT(logText().toStdString(), HasSubstr("[W] Volume root skipped: cannot list " + mounts.toStdString()));
}

TEST_F(LinkDecodeTest, LongerRelinkedSourcesAreTriedFirst)
{
    makeFile("short/Team/x.txt");
    const QString viaLong = makeFile("long/x.txt");
    historyStore->saveRelinkedPath(RelinkedPath{0, "/net/Shared", root() + "/short"});
    historyStore->saveRelinkedPath(RelinkedPath{0, "/net/Shared/Team", root() + "/long"});
    EXPECT_EQ(resolve(linkFor("/net/Shared/Team/x.txt")), (LocalFromRemoteResult{viaLong, true, false}));
    EXPECT_EQ(openedLinks().size(), 1);
}

TEST_F(LinkDecodeTest, UnreadableLinksGiveTheEmptyResultAndALogLine)
{
    const QString https = httpsPrefix();
    makeFolder("users/user2/Documents");  // so that a climb would land on something that exists
    const QString unreadable[] = {
        https + "?p=e3VzZXJ9L0Rlc2t0b3AvYS50eHQ",  // padding lost
        https + "?p=%zz",                          // broken escape
        https + "?p=" + encodePayload("/a\x01") + "%00",
        linkFor(QString("/tmp/a") + QChar(0) + "b"),  // NUL inside the path
        linkFor("{user}/../../etc/passwd"),           // climbs out of the home folder
        linkFor("{user}/Documents/..?inp=1"),         // climbs once the open-in-parent marker is cut
    };
    for (const QString& link : unreadable) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_EQ(resolve(link), LocalFromRemoteResult{});
    }
    EXPECT_THAT(logText().toStdString(), HasSubstr("createRemoteUri error: "));
    EXPECT_TRUE(openedLinks().isEmpty());
    // Without a payload there is nothing to log.
    EXPECT_EQ(resolve(https + "?f=name"), LocalFromRemoteResult{});
}

TEST_F(LinkDecodeTest, WithoutUserTheAccountDatabaseNamesTheUser)
{
    const QString note = makeFile("users/user3/Documents/n.txt");
    paths->setHomeFolderOfUser("user3", root() + "/users/user3");
    paths->setCurrentUserName("user3");
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "USER empty" : "USER unset");
        if (set)
            qputenv("USER", "");
        else
            qunsetenv("USER");
        const QList<UriResult> made = awaitTask(createRemoteUris({note}));
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(decodePayload(parseQuery(made[0].link).value("p")), "{user}/Documents/n.txt");
        EXPECT_EQ(resolve(linkFor("{user}/Documents/n.txt")), (LocalFromRemoteResult{note, true, false}));
    }
}

TEST_F(LinkDecodeTest, WithoutAUserNamePlaceholdersCannotResolve)
{
    // Neither the environment nor the account database knows who runs this.
    paths->setCurrentUserName({});
    qputenv("USER", "");
    EXPECT_EQ(resolve(linkFor("{user}/Desktop/a.txt")), LocalFromRemoteResult{});
    EXPECT_THAT(logText().toStdString(), HasSubstr("Failed to get username from env"));
}

TEST_F(LinkDecodeTest, RelativePayloadsAreNeverLookedUpInTheWorkingFolder)
{
    makeFile("cwd/gdrive/x.txt");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root() + "/cwd");
    const LocalFromRemoteResult result = resolve(linkFor("gdrive/x.txt"));
    QDir::setCurrent(previous);
    EXPECT_EQ(result, (LocalFromRemoteResult{"gdrive/x.txt", false, false}));
}

TEST_F(LinkDecodeTest, TheSchemeFormIsRecordedInItsWebForm)
{
    const QString file = makeFile("f.txt");
    const QString query = "?p=" + encodeQueryComponent(encodePayload(file));
    EXPECT_TRUE(resolve("orvelle://link/" + query).found);
    EXPECT_EQ(openedLinks(), QStringList{httpsPrefix() + query + " -> " + file});
}

TEST_F(LinkDecodeTest, LinksTravelBetweenAMacAndLinux)
{
    // Made on a Mac by user1 ...
    useProfile(platform::OsFamily::macOS, 14);
    CreateOptions mac;
    mac.username = "user1";
    mac.cloudDrivePathsMap =
        CloudDrivePathMap{{"gdrive", {"/Users/user1/Library/CloudStorage/GoogleDrive-a/My Drive"}}};
    const QString homeLink = awaitTask(createRemoteUri("/Users/user1/Documents/n.txt", false, mac));
    const QString driveLink =
        awaitTask(createRemoteUri("/Users/user1/Library/CloudStorage/GoogleDrive-a/My Drive/T/p.txt", true, mac));
    // ... opened on Linux by user2, whose Google Drive is an rclone mount.
    useProfile(platform::OsFamily::linuxDesktop, 0, root() + "/sys");
    const QString note = makeFile("users/user2/Documents/n.txt");
    const QString plan = makeFile("mnt/gdrive/T/p.txt");
    setDrives({{"gdrive", {root() + "/mnt/gdrive"}}});
    EXPECT_EQ(resolve(homeLink), (LocalFromRemoteResult{note, true, false}));
    EXPECT_EQ(resolve(driveLink), (LocalFromRemoteResult{plan, true, true}));
    // And back: a Linux link of user2's home reads "{user}".
    EXPECT_EQ(decodePayload(parseQuery(awaitTask(createRemoteUri(note, false))).value("p")), "{user}/Documents/n.txt");
}

class LinkEncodeTest : public testing::LinkTest {};

TEST_F(LinkEncodeTest, OnlySingleSavedLinksEnterTheHistory)
{
    const QString a = makeFile("users/user2/a.txt");
    const QString b = makeFile("users/user2/b.txt");
    CreateOptions save;
    save.saveCreatedLink = true;
    const QString link = awaitTask(createRemoteUri(a, true, save));
    ASSERT_EQ(historyStore->createdLinks().size(), 1);
    EXPECT_EQ(historyStore->createdLinks().first().createdLink, link);
    EXPECT_EQ(historyStore->createdLinks().first().inParent, true);

    const QList<UriResult> results = awaitTask(createRemoteUris({a, b}));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1].path, b);
    EXPECT_EQ(decodePayload(parseQuery(results[1].link).value("p")), "{user}/b.txt");
    EXPECT_EQ(historyStore->createdLinks().size(), 1);
}

TEST_F(LinkEncodeTest, TheNameSettingAddsTheDisplayName)
{
    const QString file = makeFile("users/user2/Plan 2024.txt");
    settings::setAddNameToLink(true);
    EXPECT_THAT(awaitTask(createRemoteUri(file, false)).toStdString(), HasSubstr("?f=Plan%25202024.txt&p="));
}

TEST_F(LinkEncodeTest, AMissingUserNameFailsSeveralPathsAtOnce)
{
    setDrives({{"Dropbox", {root() + "/users/user2/Dropbox"}}});
    const QString inDrive = makeFile("users/user2/Dropbox/a.txt");
    qputenv("USER", "");
    EXPECT_THROW(awaitTask(createRemoteUris({inDrive})), std::runtime_error);
    // A single path inside a drive needs no user name.
    EXPECT_NO_THROW(awaitTask(createRemoteUri(inDrive, false)));
}

TEST_F(LinkEncodeTest, TheDriveDiscoveryStaysCachedAcrossLinks)
{
    setDrives({{"Dropbox", {root() + "/users/user2/Dropbox"}}});
    const QString inDrive = makeFile("users/user2/Dropbox/a.txt");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(decodePayload(parseQuery(awaitTask(createRemoteUri(inDrive, false))).value("p")), "Dropbox/a.txt");
}

}  // namespace
}  // namespace orvelle::link
