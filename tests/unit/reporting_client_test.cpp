#include "loopback_receiver.h"
#include "platform/runtime/qt_device_info.h"
#include "core/diagnostics/reporting/envelope.h"
#include "core/diagnostics/reporting/outbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvelle::reporting {
namespace {

using namespace std::chrono_literals;

TEST(DsnTest, readsTheEndpointAndKeyOrRefusesMalformedValues)
{
    struct Case {
        const char* text;
        const char* url;  // nullptr: refused
        const char* key;
        const char* project;
    };
    const Case cases[] = {
        {"https://abc123@o1.ingest.example.io/4505", "https://o1.ingest.example.io/api/4505/envelope/", "abc123",
         "4505"},
        {"http://k@127.0.0.1:8123/7", "http://127.0.0.1:8123/api/7/envelope/", "k", "7"},
        {"https://k:secret@host.example/sub/path/9/", "https://host.example/sub/path/api/9/envelope/", "k", "9"},
        {"", nullptr, nullptr, nullptr},
        {"not a dsn", nullptr, nullptr, nullptr},
        {"https://host.example/42", nullptr, nullptr, nullptr},       // no key
        {"ftp://k@host.example/42", nullptr, nullptr, nullptr},       // not HTTP
        {"https://k@/42", nullptr, nullptr, nullptr},                 // no host
        {"https://k@host.example", nullptr, nullptr, nullptr},        // no project
        {"https://k@host.example/4?x=1", nullptr, nullptr, nullptr},  // a query has no place
        {"https://k@host.example/a b", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto dsn = Dsn::parse(QString::fromUtf8(c.text));
        if (!c.url) {
            EXPECT_FALSE(dsn.has_value());
            continue;
        }
        ASSERT_TRUE(dsn.has_value());
        EXPECT_EQ(dsn->envelopeUrl.toString().toStdString(), c.url);
        EXPECT_EQ(dsn->publicKey.toStdString(), c.key);
        EXPECT_EQ(dsn->projectId.toStdString(), c.project);
    }
}

TEST(RateLimitTest, honoursTheEndpointsHeaders)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-03-07T09:00:00Z"), Qt::ISODate);
    struct Case {
        int status;
        const char* rateLimits;
        const char* retryAfter;
        long long seconds;
    };
    const Case cases[] = {
        {200, "", "", 0},
        {429, "", "", 60},  // a bare 429 still holds back
        {429, "", "30", 30},
        {429, "", "Thu, 07 Mar 2024 09:02:00 GMT", 120},
        {429, "120::organization", "30", 120},  // the Sentry header wins
        {429, "45:error;attachment:key", "", 45},
        {429, "10:transaction:key, 90:default:organization", "", 90},
        {200, "300:transaction:key", "", 0},  // limits for other kinds of data
        {200, "300::key", "", 300},           // a limit may come with a success
        {429, "300:transaction:key", "", 60},
        {503, "", "30", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.rateLimits + " / " + c.retryAfter);
        EXPECT_EQ(rateLimitDelay(c.status, c.rateLimits, c.retryAfter, now).count(), c.seconds);
    }
}

Event sampleEvent()
{
    Event event;
    event.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
    event.timestamp = QDateTime::fromString(QStringLiteral("2024-03-07T09:05:01.042Z"), Qt::ISODateWithMs);
    event.level = Level::error;
    event.release = QStringLiteral("Orvelle@1.0.6");
    event.environment = QStringLiteral("production");
    event.os = {QStringLiteral("Linux"), QStringLiteral("12"), QStringLiteral("6.1.0"), QStringLiteral("Debian 12")};
    return event;
}

TEST(EnvelopeTest, carriesTheEventWithFramesOldestFirstAndNoHomeFolder)
{
    Event event = sampleEvent();
    ExceptionRecord error;
    error.type = QStringLiteral("std::runtime_error");
    error.value = QStringLiteral("cannot open /home/alice/Dropbox/a.txt");
    // Captured innermost first: the frame of the throw comes first.
    error.stackTrace = StackTrace::capture();
    ASSERT_GE(error.stackTrace.frames().size(), 2u);
    event.exception = error;
    event.user = User{QStringLiteral("device-1")};

    const auto built = buildEnvelope(event, {}, QStringLiteral("/home/alice"), event.timestamp);
    const auto envelope = testing::parseEnvelope(built.bytes);
    ASSERT_EQ(envelope.items.size(), 1);
    EXPECT_EQ(envelope.header.value(QStringLiteral("event_id")).toString(), event.eventId);
    EXPECT_FALSE(envelope.header.contains(QStringLiteral("dsn")));

    const QJsonObject json = envelope.event();
    EXPECT_EQ(json.value(QStringLiteral("platform")).toString(), QStringLiteral("native"));
    EXPECT_EQ(json.value(QStringLiteral("level")).toString(), QStringLiteral("error"));
    EXPECT_EQ(json.value(QStringLiteral("release")).toString(), QStringLiteral("Orvelle@1.0.6"));
    EXPECT_EQ(json.value(QStringLiteral("environment")).toString(), QStringLiteral("production"));
    EXPECT_EQ(json.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2024-03-07T09:05:01.042Z"));
    EXPECT_EQ(json[QStringLiteral("contexts")][QStringLiteral("os")][QStringLiteral("name")].toString(),
              QStringLiteral("Linux"));
    EXPECT_EQ(json[QStringLiteral("user")][QStringLiteral("id")].toString(), QStringLiteral("device-1"));

    const QJsonObject exception = json[QStringLiteral("exception")][QStringLiteral("values")][0].toObject();
    EXPECT_EQ(exception.value(QStringLiteral("type")).toString(), QStringLiteral("std::runtime_error"));
    EXPECT_EQ(exception.value(QStringLiteral("value")).toString(), QStringLiteral("cannot open ~/Dropbox/a.txt"));
    const QJsonArray frames = exception[QStringLiteral("stacktrace")][QStringLiteral("frames")].toArray();
    ASSERT_EQ(static_cast<std::size_t>(frames.size()), error.stackTrace.frames().size());
    const auto hex = [](std::uintptr_t a) {
        return QStringLiteral("0x") + QString::number(static_cast<qulonglong>(a), 16);
    };
    EXPECT_EQ(frames.last()[QStringLiteral("instruction_addr")].toString(),
              hex(error.stackTrace.frames().front().address));
    EXPECT_EQ(frames.first()[QStringLiteral("instruction_addr")].toString(),
              hex(error.stackTrace.frames().back().address));
    // Every image a frame points into is listed, so unnamed addresses can be resolved later.
    const QJsonArray images = json[QStringLiteral("debug_meta")][QStringLiteral("images")].toArray();
    EXPECT_FALSE(images.isEmpty());
    for (const QJsonValue& frame : frames) {
        const QString package = frame[QStringLiteral("package")].toString();
        if (package.isEmpty())
            continue;
        EXPECT_TRUE(std::any_of(images.begin(), images.end(), [&](const QJsonValue& image) {
            return image[QStringLiteral("code_file")].toString() == package;
        })) << package.toStdString();
    }
}

TEST(EnvelopeTest, readsAttachmentsWhenBuiltAndLeavesOutUnreadableOnes)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("log_3.log"));
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("line one\nline two\n");
    file.close();

    Event event = sampleEvent();
    event.message = QStringLiteral("hello");
    const auto built = buildEnvelope(event,
                                     {{present, QStringLiteral("log_3.log")},
                                      {dir.filePath(QStringLiteral("gone.log")), QStringLiteral("gone.log")}},
                                     {}, event.timestamp);
    EXPECT_EQ(built.unreadable, QStringList{QStringLiteral("gone.log")});
    const auto envelope = testing::parseEnvelope(built.bytes);
    ASSERT_EQ(envelope.items.size(), 2);
    EXPECT_EQ(envelope.event()[QStringLiteral("message")][QStringLiteral("formatted")].toString(),
              QStringLiteral("hello"));
    const auto* attachment = envelope.item(QStringLiteral("attachment"));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->header.value(QStringLiteral("filename")).toString(), QStringLiteral("log_3.log"));
    EXPECT_EQ(attachment->payload, QByteArray("line one\nline two\n"));
}

TEST(EnvelopeTest, readsTheEventBackAsTheFilterSeesIt)
{
    Event message = sampleEvent();
    message.level = Level::info;
    message.message = QStringLiteral("Issue Report from: ann@example.com\n\nmessage:\ntext");
    message.threadStack = StackTrace::capture();
    Event error = sampleEvent();
    error.eventId = QStringLiteral("fedcba9876543210fedcba9876543210");
    error.level = Level::fatal;
    error.exception = ExceptionRecord{QStringLiteral("std::logic_error"), QStringLiteral("broken"),
                                      StackTrace::capture(), false, QStringLiteral("std::terminate")};
    error.user = User{QStringLiteral("device-1")};

    // A log that itself looks like an envelope item must not be taken for the event.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log_0.log"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"type\":\"event\",\"length\":2}\n{}\n");
    file.close();

    for (const Event& event : {message, error}) {
        SCOPED_TRACE(event.eventId.toStdString());
        const auto built = buildEnvelope(event, {{log, QStringLiteral("log_0.log")}}, {}, event.timestamp);
        const std::optional<Event> read = readEnvelopeEvent(built.bytes);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->eventId, event.eventId);
        EXPECT_EQ(read->level, event.level);
        EXPECT_EQ(read->message, event.message);
        ASSERT_EQ(read->exception.has_value(), event.exception.has_value());
        if (event.exception) {
            EXPECT_EQ(read->exception->type, event.exception->type);
            EXPECT_EQ(read->exception->value, event.exception->value);
            EXPECT_EQ(read->exception->handled, event.exception->handled);
            EXPECT_EQ(read->exception->mechanism, event.exception->mechanism);
        }
    }

    const QByteArray good = buildEnvelope(message, {}, {}, message.timestamp).bytes;
    const QByteArray header = good.left(good.indexOf('\n') + 1);
    const QByteArray damaged[] = {
        {},
        header,
        good.left(good.size() - 10),                                 // cut short
        header + "{\"type\":\"event\",\"length\":8}\nnot json\n",    // not JSON
        header + "{\"type\":\"event\",\"length\":2}\n[]\n",          // not an object
        header + "{\"type\":\"attachment\",\"length\":2}\n{}\n",     // no event item
        header + "{\"type\":\"event\"}\n{\"event_id\":\"0123\"}\n",  // no length
        "garbage without any line break",
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.left(80).toStdString());
        EXPECT_FALSE(readEnvelopeEvent(bytes).has_value());
    }
}

TEST(OutboxTest, keepsTheNewestWithinCountAndAge)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("outbox"));
    Outbox outbox(folder, 3, 24h * 7);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto id = [](int n) { return QString::number(n).repeated(32).left(32); };
    ASSERT_FALSE(outbox.store(id(1), "too old", now.addDays(-8)).isEmpty());
    for (int n = 2; n <= 6; ++n)
        ASSERT_FALSE(outbox.store(id(n), "envelope " + QByteArray::number(n), now.addSecs(n)).isEmpty());
    QFile(folder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);

    const auto entries = outbox.pruneAndList(now.addSecs(10));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].eventId, id(4));
    EXPECT_EQ(entries[2].eventId, id(6));
    EXPECT_EQ(Outbox::read(entries[2].path), QByteArray("envelope 6"));
    // Pruned envelopes are gone from disk; a foreign file is left alone.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/notes.txt")));
}

TEST(OutboxTest, anUnwritableFolderStoresNothing)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile(blocker).open(QIODevice::WriteOnly);
    Outbox outbox(blocker + QStringLiteral("/outbox"), 3, 24h);
    EXPECT_TRUE(outbox.store(QString(32, QLatin1Char('a')), "x", QDateTime::currentDateTimeUtc()).isEmpty());
    EXPECT_TRUE(outbox.pruneAndList(QDateTime::currentDateTimeUtc()).empty());
}

}  // namespace
}  // namespace orvelle::reporting

namespace orvelle::platform {
namespace {

TEST(QtDeviceInfoTest, reportsTheSystemsMachineIdAndOperatingSystem)
{
    QtDeviceInfo device;
    QByteArray expected;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly) && !(expected = file.readAll().trimmed()).isEmpty())
            break;
    }
    if (expected.isEmpty())
        GTEST_SKIP() << "this machine has no machine-id";
    EXPECT_EQ(device.machineUniqueId(), QString::fromLatin1(expected));

    const OperatingSystemInfo os = device.operatingSystem();
    EXPECT_EQ(os.name, QStringLiteral("Linux"));
    EXPECT_FALSE(os.kernelVersion.isEmpty());
}

}  // namespace
}  // namespace orvelle::platform
