#include "keeper/notification_contract.h"

#include <gtest/gtest.h>

namespace orvelle::platform {
namespace {

TEST(NotificationContractTest, OnlyWhatMarkupWouldReadAsMarkupIsEscaped)
{
    const struct {
        const char* body;
        const char* escaped;
    } cases[] = {
        {"Link copied to clipboard", "Link copied to clipboard"},
        {"R&D.exe", "R&amp;D.exe"},
        {"<b>bold</b>.exe", "&lt;b&gt;bold&lt;/b&gt;.exe"},
        // Already an entity: still a file name's own text, shown as it is.
        {"&amp;.txt", "&amp;amp;.txt"},
        {"Tom \"Ann\" O'Neil.exe", "Tom \"Ann\" O'Neil.exe"},
        {"Ausführbare <Datei> – ñ.exe", "Ausführbare &lt;Datei&gt; – ñ.exe"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(escapeBodyMarkup(c.body), c.escaped);
        // Whether it is worth asking the server how it reads bodies.
        EXPECT_EQ(bodyReadsDifferentlyAsMarkup(c.body), std::string(c.body) != c.escaped);
    }
}

TEST(NotificationContractTest, BusAndServerErrorsTellAMissingServiceFromARefusal)
{
    const struct {
        const char* name;
        bool noService;
    } cases[] = {
        // No server, or none the bus could start: dbus-daemon and dbus-broker say it their ways.
        {"org.freedesktop.DBus.Error.ServiceUnknown", true},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", true},
        {"org.freedesktop.DBus.Error.Spawn.ChildExited", true},
        {"org.freedesktop.DBus.Error.Spawn.ExecFailed", true},
        {"org.freedesktop.DBus.Error.TimedOut", true},
        // No bus.
        {"org.freedesktop.DBus.Error.NoServer", true},
        {"org.freedesktop.DBus.Error.NoNetwork", true},
        {"org.freedesktop.DBus.Error.Disconnected", true},
        // A server that never answers shows nothing either.
        {"org.freedesktop.DBus.Error.NoReply", true},
        {"org.freedesktop.DBus.Error.Timeout", true},
        // A server that is there and says no.
        {"org.freedesktop.DBus.Error.AccessDenied", false},
        {"org.freedesktop.DBus.Error.UnknownMethod", false},
        {"org.freedesktop.DBus.Error.InvalidArgs", false},
        {"org.freedesktop.DBus.Error.Failed", false},
        {"org.freedesktop.Notifications.Error.ServiceUnknown", false},
        {"org.freedesktop.DBus.Error.ServiceUnknownToo", false},
        {"ServiceUnknown", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(meansNoNotificationService(c.name), c.noService);
        const std::string error = std::string(c.name) + ": gone";
        EXPECT_EQ(notificationCallFailure("Notify", c.name, "gone"),
                  c.noService ? error : "notification service refused Notify with " + error);
    }
}

TEST(NotificationContractTest, NotifyNamesUsPointsAtOurDesktopEntryAndIsClickableOnlyWithAPayload)
{
    const NotifyCall plain = notifyCallFor("Web link created", "R&D <1>.txt", false, false);
    EXPECT_EQ(plain.appName, "Orvelle");
    EXPECT_EQ(plain.replacesId, 0u);
    EXPECT_EQ(plain.appIcon, "orvelle");
    EXPECT_EQ(plain.summary, "Web link created");
    EXPECT_EQ(plain.body, "R&D <1>.txt");
    EXPECT_TRUE(plain.actions.empty());
    EXPECT_EQ(plain.hints, (std::vector<std::pair<std::string, std::string>>{{"desktop-entry", "orvelle"}}));
    // The server's own default.
    EXPECT_EQ(plain.expireTimeout, -1);

    const NotifyCall clickable = notifyCallFor("<Executable> file detected", "R&D <1>.exe", true, true);
    EXPECT_EQ(clickable.actions, (std::vector<std::string>{kDefaultAction, ""}));
    // The summary is plain text to every server; only the body is read as markup.
    EXPECT_EQ(clickable.summary, "<Executable> file detected");
    EXPECT_EQ(clickable.body, "R&amp;D &lt;1&gt;.exe");
    EXPECT_EQ(clickable.hints, plain.hints);
}

}  // namespace
}  // namespace orvelle::platform
