#include "core/drives/cloud_drive.h"
#include "core/drives/cloud_drive_linux.h"
#include "core/drives/cloud_drive_mac.h"
#include "core/drives/cloud_drives.h"
#include "fakes/fake_file_manager.h"
#include "core/files/file.h"
#include "core/files/file_linux.h"
#include "core/files/file_mac.h"
#include "platform/runtime/platform_services.h"
#include "platform_fixture.h"
#include "core/storage/history_store.h"
#include "core/storage/object_database.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace orvelle {
namespace {

using platform::OsFamily;
using platform::testing::RecordingProcessRunner;

class DesktopRules : public testing::PlatformTest {
protected:
    static platform::ServiceRegistry& registry() { return platform::ServiceRegistry::instance(); }
};

TEST_F(DesktopRules, TheHostRegistersTheMacRulesForAMacAndTheLinuxRulesOtherwise)
{
    const struct {
        OsFamily os;
        int version;
        bool mac;
    } cases[] = {
        {OsFamily::macOS, 14, true},
        {OsFamily::macOS, 0, true},
        {OsFamily::linuxDesktop, 6, false},
        {OsFamily::linuxDesktop, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mac ? "Mac" : "Linux") + " " + std::to_string(c.version));
        platform::registerDesktopRules(registry(), platform::PlatformProfile{c.os, c.version, {}});

        const auto actions = registry().get<file::FileActions>();
        const auto locator = registry().get<cloud_drive::CloudDriveLocator>();
        EXPECT_EQ(dynamic_cast<file::MacFileActions*>(actions.get()) != nullptr, c.mac);
        EXPECT_EQ(dynamic_cast<file::LinuxFileActions*>(actions.get()) != nullptr, !c.mac);
        EXPECT_EQ(dynamic_cast<cloud_drive::MacCloudDriveLocator*>(locator.get()) != nullptr, c.mac);
        EXPECT_EQ(dynamic_cast<cloud_drive::LinuxCloudDriveLocator*>(locator.get()) != nullptr, !c.mac);
        // The window's texts and layout follow the same profile.
        EXPECT_EQ(registry().get<platform::PlatformProfile>()->os, c.os);
        // Chosen once: later lookups answer the same objects.
        EXPECT_EQ(registry().get<file::FileActions>(), actions);
        EXPECT_EQ(registry().get<cloud_drive::CloudDriveLocator>(), locator);
    }
}

TEST_F(DesktopRules, TheHostsServicesBringTheRunningSystemsRules)
{
    platform::registerPlatformServices(registry());
    const bool mac = platform::PlatformProfile::current().isMac();
    EXPECT_EQ(registry().get<platform::PlatformProfile>()->isMac(), mac);
    EXPECT_EQ(dynamic_cast<file::MacFileActions*>(registry().get<file::FileActions>().get()) != nullptr, mac);
    EXPECT_EQ(dynamic_cast<cloud_drive::MacCloudDriveLocator*>(
                  registry().get<cloud_drive::CloudDriveLocator>().get()) != nullptr,
              mac);
}

TEST_F(DesktopRules, TheRulesUseTheServicesRegisteredByTheirFirstUse)
{
    // As in the host, the runner and the file manager come after the rules.
    for (const OsFamily os : {OsFamily::macOS, OsFamily::linuxDesktop}) {
        SCOPED_TRACE(os == OsFamily::macOS ? "Mac" : "Linux");
        useProfile(os);
        auto later = std::make_shared<RecordingProcessRunner>();
        registry().set<platform::ProcessRunner>(later);
        EXPECT_TRUE(QCoro::waitFor(file::openFileInApp(QStringLiteral("/a/b.txt"))).done);
        ASSERT_EQ(later->calls().size(), 1);
        EXPECT_EQ(later->calls().at(0).program, os == OsFamily::macOS ? "open" : "xdg-open");
    }
}

TEST_F(DesktopRules, ActionsUseTheServicesTheyAreHandedNotTheRegistrys)
{
    auto own = std::make_shared<RecordingProcessRunner>();
    auto ownPicker = std::make_shared<platform::testing::FakeFilePicker>();
    auto fileManager = std::make_shared<platform::testing::FakeFileManager>();
    fileManager->answers = false;
    auto chooser = std::make_shared<platform::testing::FakeOpenWithChooser>();
    int pickerAsked = 0;
    int chooserAsked = 0;
    const file::ServiceSource<platform::FilePicker> pickerSource = [&] {
        ++pickerAsked;
        return ownPicker;
    };
    const file::ServiceSource<platform::OpenWithChooser> chooserSource = [&] {
        ++chooserAsked;
        return chooser;
    };
    const QString file = makeFile("docs/a.txt");
    const QString folder = root() + "/docs";

    file::LinuxFileActions linux(own, fileManager, chooserSource, pickerSource);
    EXPECT_TRUE(QCoro::waitFor(linux.openFileOnSystem(file)));
    EXPECT_TRUE(QCoro::waitFor(linux.openFolderOnSystem(folder, false)));
    EXPECT_TRUE(QCoro::waitFor(linux.openFileInApp(file)).done);
    // Revealing and opening never reach for the portal's chooser or picker: they bring D-Bus.
    EXPECT_EQ(pickerAsked, 0);
    EXPECT_EQ(chooserAsked, 0);
    EXPECT_EQ(fileManager->shownItems, QStringList{file});
    EXPECT_EQ(fileManager->shownFolders, QStringList{folder});
    EXPECT_TRUE(QCoro::waitFor(linux.openFileWithOpenWith(file)));
    EXPECT_EQ(chooserAsked, 1);
    EXPECT_EQ(chooser->opened, QStringList{file});

    file::MacFileActions mac(own, pickerSource, 14);
    ownPicker->queueAnswer(QStringLiteral("/Applications/Preview.app"));
    EXPECT_TRUE(QCoro::waitFor(mac.openFileWithOpenWith(file)));
    EXPECT_EQ(pickerAsked, 1);
    EXPECT_EQ(ownPicker->fileRequests().size(), 1);

    ASSERT_EQ(own->calls().size(), 4);
    EXPECT_EQ(own->calls().at(0).arguments, QStringList{folder});  // xdg-open, no file manager answered
    EXPECT_EQ(own->calls().at(1).arguments, QStringList{folder});
    EXPECT_EQ(own->calls().at(2).arguments, QStringList{file});
    EXPECT_EQ(own->calls().at(3).arguments, (QStringList{"-a", "/Applications/Preview.app", file}));
    // The registry's runner and picker, which the fixture registered, were never asked.
    EXPECT_TRUE(runner->calls().isEmpty());
    EXPECT_TRUE(picker->fileRequests().isEmpty());
}

TEST_F(DesktopRules, LocatorsReadThePathsTheyAreHanded)
{
    const QString mine = makeFolder("mine");
    auto own = std::make_shared<platform::testing::FakePathService>(mine);
    own->setHomeFolderOfUser("ana", "/srv/homes/ana/");
    QDir().mkpath(own->homeFolder() + "/Dropbox");
    QDir().mkpath(own->libraryFolder() + "/CloudStorage/OneDrive-Contoso");
    // The registry's paths hold other drives, which neither may find.
    QDir().mkpath(paths().homeFolder() + "/Nextcloud");
    QDir().mkpath(paths().libraryFolder() + "/CloudStorage/Box");
    const QString system = makeFolder("sys");

    cloud_drive::LinuxCloudDriveLocator linux(own, system);
    EXPECT_EQ(QCoro::waitFor(linux.findCloudDrives()),
              (CloudDrivePathMap{{"Dropbox", {own->homeFolder() + "/Dropbox"}}}));
    EXPECT_EQ(linux.homeFolderOfUser("ana"), "/srv/homes/ana");
    EXPECT_EQ(linux.mountRoots(), (QStringList{"/media", "/run/media", "/mnt", own->runtimeFolder() + "/gvfs"}));
    EXPECT_TRUE(linux.hasOwnDownloadFolder());

    cloud_drive::MacCloudDriveLocator mac(own, system);
    EXPECT_EQ(QCoro::waitFor(mac.findCloudDrives()),
              (CloudDrivePathMap{{"OneDrive", {own->libraryFolder() + "/CloudStorage/OneDrive-Contoso"}},
                                 {"Dropbox", {own->homeFolder() + "/Dropbox"}}}));
    EXPECT_EQ(mac.homeFolderOfUser("ana"), "/Users/ana");
    EXPECT_EQ(mac.volumeRoots(), QStringList{system + "/Volumes"});
    EXPECT_EQ(mac.mountRoots(), QStringList{"/Volumes"});
    EXPECT_FALSE(mac.hasOwnDownloadFolder());
}

// A locator that counts its discoveries and answers what it is told.
class CountingLocator : public cloud_drive::CloudDriveLocator {
public:
    QCoro::Task<CloudDrivePathMap> findCloudDrives() override
    {
        ++discoveries;
        if (fails)
            throw std::runtime_error("no drives here");
        // A copy: co_return moves from the member it is handed.
        CloudDrivePathMap found = answer;
        co_return found;
    }
    QString homeFolderOfUser(const QString&) const override { return {}; }
    QStringList volumeRoots() const override { return {}; }
    QStringList mountRoots() const override { return {}; }
    bool hasOwnDownloadFolder() const override { return false; }

    CloudDrivePathMap answer;
    bool fails = false;
    int discoveries = 0;
};

TEST_F(DesktopRules, CloudDrivesKeepTheFirstDiscoveryThatFoundAny)
{
    auto locator = std::make_shared<CountingLocator>();
    cloud_drive::CloudDrives drives(locator);

    // Nothing found, or a failure: looked for again next time.
    EXPECT_TRUE(QCoro::waitFor(drives.paths()).isEmpty());
    locator->fails = true;
    EXPECT_TRUE(QCoro::waitFor(drives.paths()).isEmpty());
    EXPECT_THAT(logText().toStdString(),
                ::testing::HasSubstr("[E] Error during getCloudDrivePaths with no drives here"));
    locator->fails = false;
    locator->answer = {{"Dropbox", {"/d"}}};
    EXPECT_EQ(QCoro::waitFor(drives.paths()), locator->answer);
    EXPECT_EQ(locator->discoveries, 3);

    // Found: kept, whatever the machine holds later.
    locator->answer = {{"OneDrive", {"/o"}}};
    drives.discoverAhead();
    EXPECT_EQ(QCoro::waitFor(drives.paths()), (CloudDrivePathMap{{"Dropbox", {"/d"}}}));
    EXPECT_EQ(locator->discoveries, 3);

    // Drives a run was told are taken as found: nothing is looked for.
    cloud_drive::CloudDrives told(locator, CloudDrivePathMap{{"gdrive", {"/g"}}});
    EXPECT_EQ(QCoro::waitFor(told.paths()), (CloudDrivePathMap{{"gdrive", {"/g"}}}));
    EXPECT_EQ(locator->discoveries, 3);
}

QStringList extensionsOf(const QList<OpenWithFileExtension>& list)
{
    QStringList texts;
    for (const auto& extension : list) texts << extension.fileExtension.value_or(QString());
    return texts;
}

// The history store seeds the list the user edits from its own copy of these lists until it asks
// the file actions for them: the two must not drift apart.
TEST_F(DesktopRules, TheBlockedExtensionsAreTheOnesTheHistoryStoreSeeds)
{
    for (const OsFamily os : {OsFamily::macOS, OsFamily::linuxDesktop}) {
        SCOPED_TRACE(os == OsFamily::macOS ? "Mac" : "Linux");
        useProfile(os);
        QTemporaryDir database;
        ASSERT_TRUE(database.isValid());
        HistoryStore store(ObjectDatabase::open(database.path()));
        EXPECT_EQ(extensionsOf(store.getOpenWithFileExtensions()),
                  registry().get<file::FileActions>()->defaultBlockedExtensions());
    }
}

}  // namespace
}  // namespace orvelle
