// Relinking's picker through the desktop portal, against a fake FileChooser portal on a bus of
// the test's own: what the portal is asked, and how each of its answers reaches the caller.
#include "platform/linux/files/portal_file_picker.h"
#include "fakes/fake_file_chooser_portal.h"
#include "fakes/fake_portal_settings.h"
#include "private_bus.h"
#include "wait_for.h"

#include <QDBusArgument>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orvelle::platform {
namespace {

using namespace std::chrono_literals;
using orvelle::testing::awaitTask;
using orvelle::testing::FakeFileChooserPortal;

class PortalFilePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        client = bus.connect("client");
        desktop = bus.connect("desktop");
        ASSERT_TRUE(client.isConnected());
        ASSERT_TRUE(desktop.isConnected());
        portal = std::make_unique<FakeFileChooserPortal>(desktop);
    }

    void startPortal() { ASSERT_TRUE(portal->start()); }

    PortalFilePicker picker() const { return PortalFilePicker(client, 5s, 10s); }

    // The filters of a call, as the portal reads them off the bus.
    static QList<portal::FileFilter> filtersOf(const FakeFileChooserPortal::Call& call)
    {
        portal::registerFileFilterTypes();
        return qdbus_cast<QList<portal::FileFilter>>(call.options.value("filters"));
    }

    orvelle::testing::PrivateBus bus;
    QDBusConnection client{QString()};
    QDBusConnection desktop{QString()};
    std::unique_ptr<FakeFileChooserPortal> portal;
};

TEST_F(PortalFilePickerTest, AFileIsChosenWithTheTitleStartFolderAndExtensionFilter)
{
    startPortal();
    EXPECT_TRUE(awaitTask(picker().available()));
    portal->uris = {"file:///Volumes/Data/Team%20A/pl%C3%A4n.txt"};
    FilePickerRequest request;
    request.title = "Could not find Team A/plän.txt. Please select the file.";
    request.startFolder = "/home/user2/Team A";
    request.extensions = {"txt"};

    EXPECT_EQ(awaitTask(picker().pickFile(request)), std::optional<QString>("/Volumes/Data/Team A/plän.txt"));

    ASSERT_EQ(portal->calls.size(), 1);
    const auto& call = portal->calls.first();
    EXPECT_EQ(call.title, request.title);
    EXPECT_EQ(call.parentWindow, "");
    EXPECT_FALSE(call.options.value("directory").toBool());
    EXPECT_FALSE(call.options.value("handle_token").toString().isEmpty());
    EXPECT_EQ(call.options.value("current_folder").toByteArray(), QByteArray("/home/user2/Team A\0", 19));
    const QList<portal::FileFilter> filters = filtersOf(call);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0].name, "*.txt");
    ASSERT_EQ(filters[0].patterns.size(), 1);
    EXPECT_EQ(filters[0].patterns[0].kind, 0u);
    // Plan.TXT is as good a match as plan.txt.
    EXPECT_EQ(filters[0].patterns[0].pattern, "*.[tT][xX][tT]");
}

TEST_F(PortalFilePickerTest, AFolderIsChosenWithTheDirectoryOptionAndTheStartFolderAsBytes)
{
    startPortal();
    portal->uris = {"file:///srv/shared/%C3%9Cbersicht/"};
    FolderPickerRequest request;
    request.title = "Please select new folder for Team/Übersicht";
    request.startFolder = "/srv/alt/Übersicht";

    EXPECT_EQ(awaitTask(picker().pickFolder(request)), std::optional<QString>("/srv/shared/Übersicht"));

    ASSERT_EQ(portal->calls.size(), 1);
    const auto& call = portal->calls.first();
    EXPECT_EQ(call.title, request.title);
    EXPECT_TRUE(call.options.value("directory").toBool());
    EXPECT_EQ(call.options.value("current_folder").toByteArray(), request.startFolder.toUtf8() + '\0');
    EXPECT_FALSE(call.options.contains("filters"));

    // No start folder, no extensions: the portal's own choice and every file.
    awaitTask(picker().pickFile(FilePickerRequest{"Select", {}, {}}));
    ASSERT_EQ(portal->calls.size(), 2);
    EXPECT_FALSE(portal->calls[1].options.contains("current_folder"));
    EXPECT_FALSE(portal->calls[1].options.contains("filters"));
}

TEST_F(PortalFilePickerTest, EachAnswerOfThePortalReachesTheCaller)
{
    startPortal();
    enum class Expect { Path, Nothing, Error };
    struct Case {
        const char* name;
        uint response;
        QStringList uris;
        Expect expect;
    };
    const Case cases[] = {
        {"chosen", 0, {"file:///a/b.txt", "file:///a/c.txt"}, Expect::Path},
        {"cancelled", 1, {}, Expect::Nothing},
        {"chosen, but nothing in the answer", 0, {}, Expect::Nothing},
        {"ended by the portal", 2, {}, Expect::Error},
        {"an answer the portal does not define", 7, {}, Expect::Error},
        {"a file that is not local", 0, {"sftp://host/a/b.txt"}, Expect::Error},
    };
    for (const Case& c : cases) {
        portal->response = c.response;
        portal->uris = c.uris;
        auto pick = [&] { return awaitTask(picker().pickFile(FilePickerRequest{"Select", {}, {"txt"}})); };
        switch (c.expect) {
            case Expect::Path:
                EXPECT_EQ(pick(), std::optional<QString>("/a/b.txt")) << c.name;
                break;
            case Expect::Nothing:
                EXPECT_EQ(pick(), std::nullopt) << c.name;
                break;
            case Expect::Error:
                try {
                    pick();
                    ADD_FAILURE() << c.name << ": no error";
                } catch (const PortalUnavailableError& error) {
                    ADD_FAILURE() << c.name << ": taken for a missing portal: " << error.what();
                } catch (const std::runtime_error&) {
                }
                break;
        }
    }
}

TEST_F(PortalFilePickerTest, AnAnswerToAnotherRequestIsIgnored)
{
    startPortal();
    portal->uris = {"file:///mine/plan.txt"};
    portal->strayUri = "file:///theirs/plan.txt";
    EXPECT_EQ(awaitTask(picker().pickFile(FilePickerRequest{"Select", {}, {"txt"}})),
              std::optional<QString>("/mine/plan.txt"));
}

TEST_F(PortalFilePickerTest, WithoutAFileChooserOnTheBusThePickerSaysSoRatherThanCancel)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QDBusConnection bus;
    };
    orvelle::testing::FakePortalSettings settingsOnly(desktop, 0, false);
    const Case cases[] = {
        {"nobody owns the portal's name", [] {}, client},
        {"no session bus", [] {}, QDBusConnection(QString())},
        {"a portal without a file chooser", [&] { ASSERT_TRUE(settingsOnly.start()); }, client},
    };
    for (const Case& c : cases) {
        c.setUp();
        PortalFilePicker noChooser(c.bus, 5s, 10s);
        EXPECT_FALSE(awaitTask(noChooser.available())) << c.name;
        EXPECT_THROW(awaitTask(noChooser.pickFolder(FolderPickerRequest{"Select", "/tmp"})), PortalUnavailableError)
            << c.name;
        EXPECT_THROW(awaitTask(noChooser.pickFile(FilePickerRequest{"Select", "/tmp", {"txt"}})),
                     PortalUnavailableError)
            << c.name;
    }
}

}  // namespace
}  // namespace orvelle::platform
