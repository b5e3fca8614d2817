#include "platform/notification_service.h"
#include "platform/runtime/method_channel.h"
#include "platform/runtime/plugin_registry.h"
#include "platform/window_manager.h"
#include "update_check.h"
#include "wait_for.h"
#include "window_host.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gmock/gmock.h>

namespace orvelle::host {
namespace {

using platform::BinaryMessenger;
using platform::MethodCall;
using platform::MethodChannel;
using ::testing::ElementsAre;

// Records the clicks other runs hand over.
class ClickRecorder : public platform::NotificationService {
public:
    QCoro::Task<> initialize(ClickHandler) override { co_return; }
    QCoro::Task<platform::NotificationLaunch> launchDetails() override { co_return platform::NotificationLaunch{}; }
    QCoro::Task<> show(int, QString, QString, std::optional<QString>) override { co_return; }
    void takeForwardedClick(std::optional<QString> payload) override { clicks.append(payload.value_or(QString())); }
    QStringList clicks;
};

class HostWindowTest : public ::testing::Test {
protected:
    void TearDown() override { platform::PluginRegistry::instance().clear(); }

    // The core's end of the channel, recording every "setCurrentFiles" once it listens.
    MethodChannel& core()
    {
        if (!core_)
            core_ = std::make_unique<MethodChannel>(QStringLiteral("orvelle/files"),
                                                    *platform::service<BinaryMessenger>(), BinaryMessenger::Side::core);
        return *core_;
    }
    void listen()
    {
        core().setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodChannel::Result> {
            pushed.append(call.method + QLatin1Char(' ') +
                          call.arguments.toMap().value(QStringLiteral("urls")).toStringList().join(QLatin1Char('|')));
            co_return QVariant();
        });
    }
    QVariant currentFilesAsked() { return testing::awaitTask(core().invokeMethod(QStringLiteral("getCurrentFiles"))); }
    // Channel messages are delivered on the event loop, in the order they were sent: once the
    // pushes expected are in, a round trip of the core's comes back only after anything else the
    // host had sent before it.
    void deliver(qsizetype expectedPushes)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return pushed.size() >= expectedPushes; })) << pushed.join(u',').toStdString();
        currentFilesAsked();
    }

    QStringList pushed;
    int windowsGone = 0;

private:
    std::unique_ptr<MethodChannel> core_;
};

TEST_F(HostWindowTest, HandOversAreKeptForTheCoreAndPushedOnceItListens)
{
    WindowHost host(platform::PluginRegistry::instance(), [this] { ++windowsGone; });
    EXPECT_FALSE(currentFilesAsked().isValid()) << "nothing handed over yet answers null";

    // Before the core listens the push is lost, and the core asks instead.
    host.files().openFiles({QStringLiteral("/a b.txt"), QStringLiteral("/c")});
    EXPECT_EQ(currentFilesAsked().toStringList(), QStringList({QStringLiteral("/a b.txt"), QStringLiteral("/c")}));

    listen();
    host.files().openFiles({QStringLiteral("/d")});
    // An empty hand-over forwards nothing and keeps the last list.
    host.files().openFiles({});
    deliver(1);
    EXPECT_THAT(pushed, ElementsAre(QStringLiteral("setCurrentFiles /d")));
    EXPECT_EQ(currentFilesAsked().toStringList(), QStringList({QStringLiteral("/d")}));

    // Anything else the core asks is not implemented by the host.
    EXPECT_THROW(testing::awaitTask(core().invokeMethod(QStringLiteral("getOtherFiles"))),
                 platform::MissingPluginException);
}

TEST_F(HostWindowTest, TheWindowIsMadeWhenDrivenStaysHiddenUntilShownAndItsCloseEndsTheProcess)
{
    WindowHost host(platform::PluginRegistry::instance(), [this] { ++windowsGone; });
    auto windows = platform::service<platform::WindowManager>();
    EXPECT_EQ(host.window(), nullptr) << "a headless run never makes the window";

    auto* content = new QLabel(QStringLiteral("content"));
    windows->setContent(content);
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(host.window()->centralWidget(), content);
    EXPECT_TRUE(host.window()->isHidden());
    testing::awaitTask(windows->show());
    EXPECT_TRUE(host.window()->isVisible());

    // The window's part and the channel are one: what it is handed goes to the core.
    host.window()->openFiles({QStringLiteral("/e")});
    EXPECT_THAT(host.window()->currentFiles(), ::testing::Optional(QStringList({QStringLiteral("/e")})));

    EXPECT_EQ(windowsGone, 0);
    host.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.window(), nullptr);
    EXPECT_EQ(windowsGone, 1);
}

TEST_F(HostWindowTest, AnotherRunsRequestBecomesAHandOverAndItsClickANotificationClick)
{
    auto clicks = std::make_shared<ClickRecorder>();
    platform::PluginRegistry::instance().set<platform::NotificationService>(clicks);
    WindowHost host(platform::PluginRegistry::instance(), [this] { ++windowsGone; });
    listen();

    struct Case {
        platform::WindowRequest request;
        QStringList pushed;
        QStringList clicks;
    };
    const Case cases[] = {
        {{{QStringLiteral("/missing.txt")}, std::nullopt, QString()}, {QStringLiteral("setCurrentFiles /missing.txt")}, {}},
        // A click-started run has no arguments of its own: only the click travels.
        {{{}, QStringLiteral("action=navigateSettings"), QStringLiteral("id_TIME5")}, {}, {QStringLiteral("action=navigateSettings")}},
        {{{}, std::nullopt, QString()}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.arguments.join(QLatin1Char(' ')).toStdString());
        pushed.clear();
        clicks->clicks.clear();
        host.takeRequest(c.request);
        deliver(c.pushed.size());
        EXPECT_EQ(pushed, c.pushed);
        EXPECT_EQ(clicks->clicks, c.clicks);
    }
}

TEST(UpdateCheckTest, ALaunchChecksWhenTheLastCheckIsOlderThanTheIntervalOrThereWasNone)
{
    using namespace std::chrono_literals;
    const UpdateClock::time_point now = UpdateClock::now();
    struct Case {
        const char* name;
        std::optional<UpdateClock::time_point> lastCheck;
        std::chrono::seconds interval;
        bool checks;
    };
    const Case cases[] = {
        {"never checked", std::nullopt, 24h, true},
        {"two days ago, daily", now - 48h, 24h, true},
        {"an hour ago, daily", now - 1h, 24h, false},
        {"exactly one interval ago", now - 24h, 24h, false},
        {"a clock that went back", now + 1h, 24h, false},
        {"a second over the interval", now - 24h - 1s, 24h, true},
    };
    for (const Case& c : cases) EXPECT_EQ(checksForUpdatesAtLaunch(c.lastCheck, c.interval, now), c.checks) << c.name;
}

}  // namespace
}  // namespace orvelle::host
