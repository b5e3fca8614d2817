#include "platform/linux/window/session_window.h"
#include "platform/linux/window/window_activation.h"
#include "wait_for.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gmock/gmock.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvelle::platform {
namespace {

using namespace std::chrono_literals;

TEST(WindowRequestTest, RequestsSurviveTheirFrameAndAnythingElseIsRefused)
{
    const WindowRequest requests[] = {
        {},
        {{QStringLiteral("/home/ann/Documents/a b.txt"), QStringLiteral("--squirrel-firstrun")},
         QStringLiteral("action=navigateSettings"),
         QStringLiteral("launcher-12_TIME345")},
        {{QStringLiteral("ünïcødé ☃")}, QString(), QString()},
    };
    for (const WindowRequest& request : requests)
        EXPECT_EQ(decodeWindowRequest(encodeWindowRequest(request)), request)
            << request.arguments.join(' ').toStdString();

    const QByteArray whole = encodeWindowRequest({{QStringLiteral("/a")}, std::nullopt, QStringLiteral("t")});
    QByteArray hugeCount = whole;
    qToBigEndian<quint32>(0xffffffff, hugeCount.data() + 5);
    QByteArray hugeText = whole;
    qToBigEndian<quint32>(0x7fffffff, hugeText.data() + 9);
    QByteArray zero = encodeWindowRequest({{QStringLiteral("/a")}, std::nullopt, QString()});
    zero[13] = '\0';
    const struct {
        const char* name;
        QByteArray body;
    } malformed[] = {
        {"empty", QByteArray()},
        {"cut short", whole.left(whole.size() - 1)},
        {"trailing bytes", whole + 'x'},
        {"another magic", QByteArray(1, 'X') + whole.mid(1)},
        {"more arguments than allowed", hugeCount},
        {"a text longer than the frame", hugeText},
        {"a zero inside an argument", zero},
        {"too large",
         encodeWindowRequest({{QString(kMaxWindowRequestBytes, QLatin1Char('a'))}, std::nullopt, QString()})},
    };
    for (const auto& c : malformed) EXPECT_EQ(decodeWindowRequest(c.body), std::nullopt) << c.name;
}

TEST(WindowRequestTest, TheMeetingPlaceIsPerDisplayAndBusAndOnlyInAPrivateFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString folder = runtime.path();
    const auto path = [](const QString& f, const char* display, const char* bus) {
        return windowRendezvousPath(f, QString::fromLatin1(display), QString::fromLatin1(bus));
    };

    const std::optional<QString> x0 = path(folder, "x11::0", "unix:path=/run/user/1/bus");
    ASSERT_TRUE(x0.has_value());
    EXPECT_TRUE(x0->startsWith(folder + QStringLiteral("/orvelle-window-")));
    EXPECT_EQ(path(folder, "x11::0", "unix:path=/run/user/1/bus"), x0);
    EXPECT_NE(path(folder, "x11::1", "unix:path=/run/user/1/bus"), x0);
    EXPECT_NE(path(folder, "x11::0", "unix:path=/tmp/other"), x0);

    EXPECT_EQ(path(QString(), "x11::0", "bus"), std::nullopt) << "no runtime folder";
    EXPECT_EQ(path(QStringLiteral("relative/run"), "x11::0", "bus"), std::nullopt);
    EXPECT_EQ(path(folder, "", "bus"), std::nullopt) << "no display";
    EXPECT_EQ(path(folder + QStringLiteral("/missing"), "x11::0", "bus"), std::nullopt);
    const QString deep = folder + QLatin1Char('/') + QString(90, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(path(deep, "x11::0", "bus"), std::nullopt) << "longer than a socket address";
    ASSERT_TRUE(QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    EXPECT_EQ(path(folder, "x11::0", "bus"), std::nullopt) << "others may look in";
}

TEST(WindowRequestTest, AStartupIdCarriesItsTime)
{
    EXPECT_EQ(startupIdTime(QStringLiteral("xfce4-panel-1234-host-orvelle-0_TIME51432")), 51432u);
    EXPECT_EQ(startupIdTime(QStringLiteral("a_TIME1_TIME77")), 77u);
    EXPECT_EQ(startupIdTime(QStringLiteral("wayland-token-abc")), std::nullopt);
    EXPECT_EQ(startupIdTime(QStringLiteral("id_TIME")), std::nullopt);
    EXPECT_EQ(startupIdTime(QStringLiteral("id_TIME-3")), std::nullopt);
}

// Runs of one session, each a SessionWindow as the host makes it, meeting in a folder of the test.
class SessionWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runtime_.isValid()); }

    QString socketPath() const { return runtime_.filePath(QStringLiteral("orvelle-window-test.socket")); }

    std::unique_ptr<SessionWindow> run(WindowRequest request, std::chrono::milliseconds bounds = 3s)
    {
        RendezvousOptions options;
        options.socketPath = socketPath();
        options.request = std::move(request);
        options.reachBound = bounds;
        options.answerBound = bounds;
        options.readBound = bounds;
        return std::make_unique<SessionWindow>(options, [this](const WindowRequest& got) { arrived.push_back(got); });
    }

    static bool handOver(SessionWindow& window) { return testing::awaitTask(window.handToOpenWindow()); }

    std::vector<WindowRequest> arrived;

private:
    QTemporaryDir runtime_;
};

TEST_F(SessionWindowTest, TheFirstRunShowsTheWindowAndLaterOnesHandTheirRequestToIt)
{
    auto first = run({{QStringLiteral("first")}, std::nullopt, QString()});
    EXPECT_FALSE(handOver(*first));
    EXPECT_TRUE(first->isAccepting());
    EXPECT_TRUE(QFile::exists(socketPath()));
    EXPECT_TRUE(QFile::exists(socketPath() + QStringLiteral(".lock")));

    const WindowRequest second{
        {QStringLiteral("/a b"), QStringLiteral("--x")}, QStringLiteral("p"), QStringLiteral("t")};
    auto later = run(second);
    EXPECT_TRUE(handOver(*later));
    EXPECT_FALSE(later->isAccepting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arrived.empty(); }, 5000));
    EXPECT_THAT(arrived, ::testing::ElementsAre(second));

    // A closing window takes nothing more, and the next run shows the window itself.
    first->stopAccepting();
    EXPECT_FALSE(QFile::exists(socketPath()));
    EXPECT_FALSE(QFile::exists(socketPath() + QStringLiteral(".lock")));
    auto next = run({});
    EXPECT_FALSE(handOver(*next));
    EXPECT_TRUE(next->isAccepting());
    EXPECT_EQ(arrived.size(), 1u);
}

TEST_F(SessionWindowTest, TheLockAndSocketOfAProcessThatIsGoneAreTakenOver)
{
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForStarted(5000));
    // The id is only known while the process runs.
    const qint64 gonePid = gone.processId();
    ASSERT_GT(gonePid, 0);
    ASSERT_TRUE(gone.waitForFinished(5000));
    QFile lock(socketPath() + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(gonePid) + "\norvelle\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    // A socket nobody listens on any more, as a killed window leaves it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath());
    std::memcpy(address.sun_path, name.constData(), name.size() + 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(QFile::exists(socketPath()));

    auto window = run({});
    EXPECT_FALSE(handOver(*window));
    ASSERT_TRUE(window->isAccepting());
    auto later = run({{QStringLiteral("later")}, std::nullopt, QString()});
    EXPECT_TRUE(handOver(*later));
}

TEST_F(SessionWindowTest, AWindowThatDoesNotAnswerInTimeLeavesTheRunItsOwnWindow)
{
    // The lock is held, and somebody listens who never answers.
    QLockFile held(socketPath() + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(socketPath()));

    auto run1 = run({{QStringLiteral("x")}, std::nullopt, QString()}, 300ms);
    EXPECT_FALSE(handOver(*run1));
    EXPECT_FALSE(run1->isAccepting()) << "the lock is another's: it shows its window but takes no requests";

    // Nobody listening at all: it gives up once its bound is over, too.
    silent.close();
    auto run2 = run({}, 300ms);
    EXPECT_FALSE(handOver(*run2));
    EXPECT_FALSE(run2->isAccepting());
}

TEST_F(SessionWindowTest, MalformedOrOversizedFramesAreDroppedAndTheWindowGoesOn)
{
    auto window = run({});
    ASSERT_FALSE(handOver(*window));

    const QByteArray frames[] = {
        QByteArray("\xff\xff\xff\xff", 4) + "whatever",
        QByteArray("\x00\x00\x00\x03", 4) + "abc",
    };
    for (const QByteArray& frame : frames) {
        QLocalSocket peer;
        peer.connectToServer(socketPath());
        ASSERT_TRUE(peer.waitForConnected(3000));
        peer.write(frame);
        peer.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 5000));
        EXPECT_EQ(peer.readAll(), QByteArray()) << "no answer to a frame that is not a request";
    }
    EXPECT_TRUE(arrived.empty());
    auto later = run({{QStringLiteral("ok")}, std::nullopt, QString()});
    EXPECT_TRUE(handOver(*later));
}

}  // namespace
}  // namespace orvelle::platform
