#include "macos/opened_urls.h"
#include "platform/handover.h"
#include "platform/notification_service.h"
#include "platform/runtime/qt_app_links.h"
#include "platform/runtime/service_registry.h"
#include "platform/window_manager.h"
#include "window_host.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileOpenEvent>
#include <QLabel>
#include <QSignalSpy>

#include <gmock/gmock.h>

namespace orvelle::host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class HostWindowTest : public ::testing::Test {
protected:
    void TearDown() override { platform::ServiceRegistry::instance().clear(); }

    // Listens as the core does, from its start-up on: every hand-over, in order.
    void listen()
    {
        QObject::connect(platform::service<platform::HandOver>().get(), &platform::HandOver::filesHandedOver,
                         &listener, [this](const QStringList& files) { pushed.append(files.join(QLatin1Char('|'))); });
    }
    std::optional<QStringList> startFiles() const { return platform::service<platform::HandOver>()->startFiles(); }

    QObject listener;
    QStringList pushed;
    int windowsGone = 0;
};

TEST_F(HostWindowTest, HandOversAreKeptForTheCoreAndPushedOnceItListens)
{
    WindowHost host(platform::ServiceRegistry::instance(), [this] { ++windowsGone; });
    ASSERT_EQ(platform::service<platform::HandOver>().get(), &host.handOver()) << "the core finds the host's one";
    EXPECT_EQ(startFiles(), std::nullopt) << "nothing handed over yet";

    // Before the core listens nobody hears the hand-over, and the core takes it as its start files.
    host.handOver().handOver({QStringLiteral("/a b.txt"), QStringLiteral("/c")});
    EXPECT_EQ(startFiles(), QStringList({QStringLiteral("/a b.txt"), QStringLiteral("/c")}));

    listen();
    host.handOver().handOver({QStringLiteral("/d")});
    // An empty hand-over forwards nothing and keeps the last list.
    host.handOver().handOver({});
    EXPECT_THAT(pushed, ElementsAre(QStringLiteral("/d")));
    EXPECT_EQ(startFiles(), QStringList({QStringLiteral("/d")}));
}

TEST_F(HostWindowTest, TheWindowIsMadeWhenDrivenStaysHiddenUntilShownAndItsCloseEndsTheProcess)
{
    WindowHost host(platform::ServiceRegistry::instance(), [this] { ++windowsGone; });
    auto windows = platform::service<platform::WindowManager>();
    EXPECT_EQ(host.window(), nullptr) << "a headless run never makes the window";

    auto* content = new QLabel(QStringLiteral("content"));
    windows->setContent(content);
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(host.window()->centralWidget(), content);
    EXPECT_TRUE(host.window()->isHidden());
    windows->show();
    EXPECT_TRUE(host.window()->isVisible());

    EXPECT_EQ(windowsGone, 0);
    host.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.window(), nullptr);
    EXPECT_EQ(windowsGone, 1);
}

// Later runs reach the window of a Linux session; on a Mac they are the same process.
#if defined(Q_OS_LINUX)
// Records the clicks other runs hand over.
class ClickRecorder : public platform::NotificationService {
public:
    QCoro::Task<> initialize(ClickHandler) override { co_return; }
    QCoro::Task<platform::NotificationLaunch> launchDetails() override { co_return platform::NotificationLaunch{}; }
    QCoro::Task<> show(int, QString, QString, std::optional<QString>) override { co_return; }
    void takeForwardedClick(std::optional<QString> payload) override { clicks.append(payload.value_or(QString())); }
    QStringList clicks;
};

TEST_F(HostWindowTest, AnotherRunsRequestBecomesAHandOverAndItsClickANotificationClick)
{
    auto clicks = std::make_shared<ClickRecorder>();
    platform::ServiceRegistry::instance().set<platform::NotificationService>(clicks);
    WindowHost host(platform::ServiceRegistry::instance(), [this] { ++windowsGone; });
    listen();

    struct Case {
        platform::WindowRequest request;
        QStringList pushed;
        QStringList clicks;
    };
    const Case cases[] = {
        {{{QStringLiteral("/missing.txt")}, std::nullopt, QString()}, {QStringLiteral("/missing.txt")}, {}},
        // A click-started run has no arguments of its own: only the click travels.
        {{{}, QStringLiteral("action=navigateSettings"), QStringLiteral("id_TIME5")}, {}, {QStringLiteral("action=navigateSettings")}},
        {{{}, std::nullopt, QString()}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.arguments.join(QLatin1Char(' ')).toStdString());
        pushed.clear();
        clicks->clicks.clear();
        host.takeRequest(c.request);
        EXPECT_EQ(pushed, c.pushed);
        EXPECT_EQ(clicks->clicks, c.clicks);
    }
}
#endif

TEST(OpenedUrlsTest, OnlyFileURLsAreHandedOverAsTheirPathsInTheirOrder)
{
    const struct {
        const char* name;
        QList<QUrl> urls;
        QStringList paths;
    } cases[] = {
        {"two documents", {QUrl(QStringLiteral("file:///Users/u/b.txt")), QUrl(QStringLiteral("file:///Users/u/a.txt"))},
         {QStringLiteral("/Users/u/b.txt"), QStringLiteral("/Users/u/a.txt")}},
        {"percent escapes", {QUrl(QStringLiteral("file:///Users/u/a%20b%25.txt"))}, {QStringLiteral("/Users/u/a b%.txt")}},
        {"a folder", {QUrl(QStringLiteral("file:///Users/u/Folder/"))}, {QStringLiteral("/Users/u/Folder")}},
        {"the root", {QUrl(QStringLiteral("file:///"))}, {QStringLiteral("/")}},
        {"a link of our scheme names no file",
         {QUrl(QStringLiteral("orvelle://link?p=L3RtcA")), QUrl(QStringLiteral("file:///Users/u/c.txt"))},
         {QStringLiteral("/Users/u/c.txt")}},
        {"nor does one with a slash before its query", {QUrl(QStringLiteral("orvelle://link/?p=L3RtcA"))}, {}},
        {"nor a web link", {QUrl(QStringLiteral("https://orvelle.app/link?p=L3RtcA"))}, {}},
        {"nor a bare web address", {QUrl(QStringLiteral("https://orvelle.app"))}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(pathsToHandOver(c.urls), c.paths) << c.name;
}

// Records the documents Qt's side of the application is told about.
class FileOpenRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FileOpen)
            urls.append(static_cast<QFileOpenEvent*>(event)->url());
        return false;
    }
    QList<QUrl> urls;
};

TEST(OpenedUrlsTest, EveryOpenedURLGoesOnToTheApplicationAsAFileOpenEvent)
{
    FileOpenRecorder recorder;
    QCoreApplication::instance()->installEventFilter(&recorder);
    const QList<QUrl> urls{QUrl(QStringLiteral("file:///Users/u/a.txt")), QUrl(QStringLiteral("orvelle://link?p=x"))};
    passOnToApplication(urls);
    EXPECT_THAT(recorder.urls, IsEmpty()) << "posted, not sent while the system waits for the delegate";
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::FileOpen);
    QCoreApplication::instance()->removeEventFilter(&recorder);
    EXPECT_EQ(recorder.urls, urls);
}

// The links a Mac hands to the running application, as Qt passes them on: file-open events on the
// application object, or calls of the URL handler for our scheme.
class QtAppLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before the links service, so that it sees only what the service leaves alone.
        QCoreApplication::instance()->installEventFilter(&passedOn);
        links = std::make_unique<platform::QtAppLinks>(QStringLiteral("links.example"));
    }
    void TearDown() override
    {
        links.reset();
        QCoreApplication::instance()->removeEventFilter(&passedOn);
    }

    static void deliver(const QString& url)
    {
        QFileOpenEvent event{QUrl(url)};
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }
    static QStringList texts(const QSignalSpy& spy)
    {
        QStringList list;
        for (const QList<QVariant>& arguments : spy) list.append(arguments.at(0).toString());
        return list;
    }

    FileOpenRecorder passedOn;
    std::unique_ptr<platform::QtAppLinks> links;
};

TEST_F(QtAppLinksTest, TheFirstLinkOpensTheRunOnceAndLaterOnesArriveInOrderOnceTheCoreListens)
{
    deliver(QStringLiteral("orvelle://link/?p=A"));
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl(QStringLiteral("orvelle://link/?p=B"))));
    EXPECT_EQ(links->initialLink(), QStringLiteral("orvelle://link/?p=A"));
    EXPECT_EQ(links->initialLink(), std::nullopt) << "taken once";

    // The core listens only once its window shows; what came before waits for it.
    deliver(QStringLiteral("https://links.example/link?p=C"));
    QSignalSpy streamed(links.get(), &platform::AppLinks::linkReceived);
    EXPECT_EQ(streamed.count(), 0) << "not from inside the listener's connect";
    QCoreApplication::sendPostedEvents(links.get(), QEvent::MetaCall);
    deliver(QStringLiteral("orvelle://link?p=D"));
    EXPECT_EQ(texts(streamed),
              (QStringList{"orvelle://link/?p=B", "https://links.example/link?p=C", "orvelle://link?p=D"}));
    EXPECT_THAT(passedOn.urls, IsEmpty()) << "a link is no document";
}

TEST_F(QtAppLinksTest, OnlyOurSchemeAndWebLinksToTheLinkHostAreLinksAndAllElseGoesOnToTheApplication)
{
    ASSERT_EQ(links->initialLink(), std::nullopt);
    QSignalSpy streamed(links.get(), &platform::AppLinks::linkReceived);
    const struct {
        const char* url;
        const char* link;  // none: not a link
    } cases[] = {
        {"orvelle://link/?p=L3RtcA%3D%3D", "orvelle://link/?p=L3RtcA%3D%3D"},
        {"https://LINKS.example/link?f=a%20b.txt&p=x", "https://links.example/link?f=a%20b.txt&p=x"},
        {"https://links.example/link/?p=x", "https://links.example/link/?p=x"},
        {"file:///Users/u/a.txt", nullptr},
        {"https://links.example/", nullptr},
        {"https://links.example/linked?p=x", nullptr},
        {"https://elsewhere.example/link?p=x", nullptr},
        {"http://links.example/link?p=x", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        streamed.clear();
        passedOn.urls.clear();
        deliver(QString::fromUtf8(c.url));
        EXPECT_EQ(texts(streamed), c.link ? QStringList{c.link} : QStringList{});
        EXPECT_EQ(passedOn.urls, c.link ? QList<QUrl>{} : QList<QUrl>{QUrl(c.url)});
    }
}

// What the Mac delegate does with the URLs the system opens the application with.
TEST_F(QtAppLinksTest, LinksAmongOpenedURLsReachTheLinksServiceAndOnlyDocumentsBecomePaths)
{
    ASSERT_EQ(links->initialLink(), std::nullopt);
    QSignalSpy streamed(links.get(), &platform::AppLinks::linkReceived);
    const QList<QUrl> urls{QUrl(QStringLiteral("orvelle://link/?p=x")), QUrl(QStringLiteral("file:///Users/u/a.txt")),
                           QUrl(QStringLiteral("https://links.example/link?p=y"))};
    EXPECT_EQ(pathsToHandOver(urls), QStringList{"/Users/u/a.txt"});
    passOnToApplication(urls);
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::FileOpen);
    EXPECT_EQ(texts(streamed), (QStringList{"orvelle://link/?p=x", "https://links.example/link?p=y"}));
    EXPECT_EQ(passedOn.urls, QList<QUrl>{urls[1]});
}

}  // namespace
}  // namespace orvelle::host
