#include "platform/runtime/method_channel.h"
#include "platform/runtime/sleep.h"

#include "wait_for.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gmock/gmock.h>

namespace orvelle::platform {
namespace testing = orvelle::testing;
namespace {

using Side = BinaryMessenger::Side;

class MethodChannelTest : public ::testing::Test {
protected:
    BinaryMessenger messenger;
    MethodChannel host{"orvelle/files", messenger, Side::host};
    MethodChannel core{"orvelle/files", messenger, Side::core};
};

TEST_F(MethodChannelTest, CallsCarryTextsListsAndMapsBothWays)
{
    std::optional<QStringList> currentFiles;
    host.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodChannel::Result> {
        if (call.method == "getCurrentFiles")
            co_return currentFiles ? QVariant(*currentFiles) : QVariant();
        co_return NotImplemented{};
    });
    QVariant received;
    core.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodChannel::Result> {
        received = call.arguments;
        co_return QVariant();
    });

    EXPECT_FALSE(testing::awaitTask(core.invokeMethod("getCurrentFiles")).isValid());
    currentFiles = QStringList{"/a b/ü.txt", "https://x/link?p=AA%3D%3D"};
    EXPECT_EQ(testing::awaitTask(core.invokeMethod("getCurrentFiles")).toStringList(), *currentFiles);

    QVariantMap message;
    message.insert("urls", QStringList{"/one", "/two"});
    testing::awaitTask(host.invokeMethod("setCurrentFiles", message));
    EXPECT_EQ(received.toMap().value("urls").toStringList(), (QStringList{"/one", "/two"}));
}

TEST_F(MethodChannelTest, UnknownMethodsAndAbsentListenersAreNotImplemented)
{
    host.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodChannel::Result> { co_return NotImplemented{}; });
    EXPECT_THROW(testing::awaitTask(core.invokeMethod("somethingElse")), MissingPluginException);
    // Nobody listens on the core's side yet.
    EXPECT_THROW(testing::awaitTask(host.invokeMethod("setCurrentFiles", QVariantMap())), MissingPluginException);
}

TEST_F(MethodChannelTest, AHandlerFailureComesBackAsTheCallsError)
{
    core.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodChannel::Result> {
        if (!call.arguments.toMap().contains("urls"))
            throw std::runtime_error("setCurrentFiles needs a \"urls\" list");
        co_return QVariant();
    });
    try {
        testing::awaitTask(host.invokeMethod("setCurrentFiles", QVariantMap()));
        FAIL() << "the error did not reach the caller";
    } catch (const PlatformException& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("urls"));
    }
}

TEST_F(MethodChannelTest, DeliveryWaitsForTheEventLoop)
{
    bool handled = false;
    core.setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodChannel::Result> {
        handled = true;
        co_return QVariant();
    });
    auto pending = host.invokeMethod("setCurrentFiles", QVariantMap());
    EXPECT_FALSE(handled);
    testing::awaitTask(std::move(pending));
    EXPECT_TRUE(handled);
}

TEST(SleepTest, WaitsItsTimeWhileTheEventLoopGoesOn)
{
    using namespace std::chrono_literals;
    QStringList order;
    QElapsedTimer clock;
    clock.start();
    auto longWait = [&]() -> QCoro::Task<> {
        co_await sleepFor(40ms);
        order << "long";
    };
    auto shortWait = [&]() -> QCoro::Task<> {
        co_await sleepFor(5ms);
        order << "short";
    };
    QTimer::singleShot(0, [&] { order << "loop"; });
    auto first = longWait();
    auto second = shortWait();
    testing::awaitTask(std::move(first));
    EXPECT_GE(clock.elapsed(), 40);
    EXPECT_EQ(order, (QStringList{"loop", "short", "long"}));
}

TEST(MessageCodecTest, RoundTripsAndRejectsGarbage)
{
    const QVariant value = QVariantList{QStringLiteral("m"), QVariantMap{{"urls", QStringList{"x"}}}, true, 3};
    EXPECT_EQ(MessageCodec::decode(MessageCodec::encode(value)), value);
    EXPECT_THROW(MessageCodec::decode(QByteArray("\x00\x00\x00\x0a\x00", 5)), std::runtime_error);
}

}  // namespace
}  // namespace orvelle::platform
