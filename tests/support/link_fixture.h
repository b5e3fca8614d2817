#pragma once

#include "core/models/app_state.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_file_manager.h"
#include "fakes/fake_notification_service.h"
#include "fakes/fake_path_service.h"
#include "platform_fixture.h"
#include "core/storage/history_store.h"
#include "core/notifications/notifications.h"
#include "wait_for.h"

#include <memory>

namespace orvelle::testing {

// A Linux desktop in a temporary folder: the user "user2" with a home of its own, mount
// points below a private system root, a history store, and recording fakes for the
// clipboard, the file manager, the pickers and the notifications.
class LinkTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        auto& registry = platform::ServiceRegistry::instance();
        paths = std::make_shared<platform::testing::FakePathService>(root());
        home = makeFolder("users/user2");
        paths->setHomeFolderOfUser("user2", home);
        registry.set<platform::PathService>(paths);
        useProfile(platform::OsFamily::linuxDesktop, 0, makeFolder("sys"));
        clipboard = std::make_shared<platform::testing::FakeClipboard>();
        fileManager = std::make_shared<platform::testing::FakeFileManager>();
        chooser = std::make_shared<platform::testing::FakeOpenWithChooser>();
        notifications = std::make_shared<platform::testing::FakeNotificationService>();
        registry.set<platform::Clipboard>(clipboard);
        registry.set<platform::FileManager>(fileManager);
        registry.set<platform::OpenWithChooser>(chooser);
        registry.set<platform::NotificationService>(notifications);
        qputenv("USER", "user2");
        awaitTask(session->notifications().initNotifications());
        // The run's store, which the link operations reach through `historyStore`.
        store = awaitTask(HistoryStore::create());
        historyStore.point(store.get());
        setDrives({});
    }

    void TearDown() override
    {
        store.reset();
        PlatformTest::TearDown();
    }

    void setDrives(const CloudDrivePathMap& drives) { session->cloudDrives.assume(drives); }

    QStringList notificationTitles() const
    {
        QStringList titles;
        for (const auto& shown : notifications->shown)
            titles << shown.title;
        return titles;
    }

    std::unique_ptr<HistoryStore> store;
    std::shared_ptr<platform::testing::FakePathService> paths;
    std::shared_ptr<platform::testing::FakeClipboard> clipboard;
    std::shared_ptr<platform::testing::FakeFileManager> fileManager;
    std::shared_ptr<platform::testing::FakeOpenWithChooser> chooser;
    std::shared_ptr<platform::testing::FakeNotificationService> notifications;
    QString home;
};

}  // namespace orvelle::testing
