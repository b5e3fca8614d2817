// The parts of a request no outside program can answer: the user at the picker, and host
// hand-overs racing the start-up. Driven through the same entry points the binary uses.
#include "core/app/app.h"
#include "core/app/main.h"
#include "core/app/parser.h"
#include "core/app/request_queue.h"
#include "core/app/start_up.h"
#include "fakes/recording_window_manager.h"
#include "link_fixture.h"
#include "core/links/link.h"
#include "platform/handover.h"
#include "core/settings/settings.h"

#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

namespace orvelle {
namespace {

using testing::awaitTask;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class InteractiveFlowTest : public testing::LinkTest {
protected:
    QStringList relinkedPaths() const
    {
        QStringList pairs;
        for (const RelinkedPath& path : store->relinkedPaths())
            pairs << path.src.value_or(QString()) + QStringLiteral(" -> ") + path.dst.value_or(QString());
        return pairs;
    }
};

TEST_F(InteractiveFlowTest, ALinkThatDoesNotResolveAsksForTheFileOpensTheAnswerAndRemembersIt)
{
    settings::setOpenFilesWith(QStringLiteral("openInExplorer"));
    const QString original = makeFile(QStringLiteral("users/user2/Projects/plan.txt"));
    const QString link = awaitTask(link::createRemoteUri(original, false));
    ASSERT_TRUE(QFile::remove(original));
    const QString moved = makeFile(QStringLiteral("users/user2/Archive/plan.txt"));
    picker->queueAnswer(moved);

    Request request = awaitTask(parser::readRequest({link}, session->reporting()));
    EXPECT_EQ(request.appMode, AppMode::resolveLinkFail);
    EXPECT_EQ(request.resolvedPath, original);
    EXPECT_FALSE(awaitTask(app::finishRequest(request, session->notifications())).showWindow);

    ASSERT_EQ(picker->fileRequests().size(), 1);
    EXPECT_EQ(picker->fileRequests().first().title, QStringLiteral("Could not find plan.txt. Please select the file."));
    EXPECT_THAT(fileManager->shownItems, ElementsAre(moved));
    EXPECT_THAT(notificationTitles(), ElementsAre(QStringLiteral("Success")));
    EXPECT_THAT(relinkedPaths(),
                ElementsAre(home + QStringLiteral("/Projects -> ") + home + QStringLiteral("/Archive")));

    // The next click on the same link goes to the new place without asking.
    request = awaitTask(parser::readRequest({link}, session->reporting()));
    EXPECT_EQ(request.appMode, AppMode::resolveLinkSuccess);
    EXPECT_EQ(request.resolvedPath, moved);
    EXPECT_EQ(picker->fileRequests().size(), 1);
}

TEST_F(InteractiveFlowTest, ACancelledPickerOpensNothingAndSaysSo)
{
    const QString original = makeFile(QStringLiteral("users/user2/gone.txt"));
    const QString link = awaitTask(link::createRemoteUri(original, false));
    ASSERT_TRUE(QFile::remove(original));

    const Request request = awaitTask(parser::readRequest({link}, session->reporting()));
    ASSERT_EQ(request.appMode, AppMode::resolveLinkFail);
    EXPECT_FALSE(awaitTask(app::finishRequest(request, session->notifications()))
                     .showWindow);  // no scripted answer: the user cancels

    EXPECT_EQ(picker->fileRequests().size(), 1);
    EXPECT_THAT(fileManager->shownItems, IsEmpty());
    EXPECT_THAT(runner->calls(), IsEmpty());
    EXPECT_THAT(notificationTitles(), ElementsAre(QStringLiteral("Ups something went wrong")));
    EXPECT_THAT(relinkedPaths(), IsEmpty());
}

TEST_F(InteractiveFlowTest, HandOversArrivingDuringStartUpAreEachHandledOnceInOrder)
{
    const QString a = makeFile(QStringLiteral("users/user2/a.txt"));
    const QString b = makeFile(QStringLiteral("users/user2/b.txt"));
    const QString c = makeFile(QStringLiteral("users/user2/c.txt"));
    const QString linkA = awaitTask(link::createRemoteUri(a, false));
    const QString linkB = awaitTask(link::createRemoteUri(b, false));
    const QString linkC = awaitTask(link::createRemoteUri(c, false));

    // The process was opened with a.txt: the host holds it when start-up asks...
    auto host = std::make_shared<platform::HandOver>();
    host->handOver({a});
    platform::ServiceRegistry::instance().set<platform::HandOver>(host);
    auto windows = std::make_shared<platform::testing::RecordingWindowManager>();
    platform::ServiceRegistry::instance().set<platform::WindowManager>(windows);

    StartUp startUp;
    QCoro::Task<> started = session->run({}, startUp);
    // ...and, while start-up is still busy (it has taken the start files and follows the
    // hand-overs, but has not handled its request), hands it over once more, followed by two new
    // hand-overs, as the system delivers them.
    ASSERT_THAT(clipboard->history(), IsEmpty());
    for (const QStringList& batch : QList<QStringList>{{a}, {b}, {c}}) host->handOver(batch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->steps.contains(QStringLiteral("close")); }, 20000))
        << windows->steps.join(QLatin1Char(' ')).toStdString();
    awaitTask(std::move(started));

    EXPECT_EQ(clipboard->history(), (QStringList{linkA, linkB, linkC}));
    EXPECT_THAT(notificationTitles(),
                ElementsAre(QStringLiteral("Web link created"), QStringLiteral("Web link created"),
                            QStringLiteral("Web link created")));
    // A headless process: the window was never shown, and it ends once nothing is waiting.
    EXPECT_THAT(windows->steps, ElementsAre(QStringLiteral("close")));
    EXPECT_TRUE(session->requests().idle());
    EXPECT_TRUE(session->isProcessEnding());
    EXPECT_EQ(host->startFiles(), std::optional<QStringList>(QStringList{c}));
}

// Started for the Services entry on a Mac, the process may get its files only after start-up asked
// the host for them. A start-up with nothing to do of its own takes that first batch as its
// request: the run stays headless and ends, with every batch handled once and in order.
TEST_F(InteractiveFlowTest, TheHostsFirstBatchArrivingDuringAStartUpWithoutWorkIsItsRequest)
{
    const QString a = makeFile(QStringLiteral("users/user2/a.txt"));
    const QString b = makeFile(QStringLiteral("users/user2/b.txt"));
    const QString linkA = awaitTask(link::createRemoteUri(a, false));
    const QString linkB = awaitTask(link::createRemoteUri(b, false));
    const struct {
        const char* name;
        QStringList arguments;
        QList<QStringList> batches;
        QStringList copied;
    } cases[] = {
        {"one batch", {}, {{a}}, {linkA}},
        {"a second batch comes after it", {}, {{a}, {b}}, {linkA, linkB}},
        {"a start-up with a request of its own leaves the batch a request of its own", {b}, {{a}}, {linkB, linkA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restartSession(sessionOptions());
        setDrives({});
        clipboard = std::make_shared<platform::testing::FakeClipboard>();
        platform::ServiceRegistry::instance().set<platform::Clipboard>(clipboard);
        // The host holds nothing when start-up asks...
        auto host = std::make_shared<platform::HandOver>();
        platform::ServiceRegistry::instance().set<platform::HandOver>(host);
        auto windows = std::make_shared<platform::testing::RecordingWindowManager>();
        platform::ServiceRegistry::instance().set<platform::WindowManager>(windows);

        StartUp startUp;
        QCoro::Task<> started = session->run(c.arguments, startUp);
        // ...and receives the batches while start-up is still busy with its request.
        for (const QStringList& batch : c.batches) host->handOver(batch);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return session->isProcessEnding() || windows->steps.contains(QStringLiteral("show")); }, 20000));
        awaitTask(std::move(started));

        ASSERT_THAT(windows->steps, ElementsAre(QStringLiteral("close")));
        EXPECT_EQ(clipboard->history(), c.copied);
        EXPECT_TRUE(session->requests().idle());
    }
}

}  // namespace
}  // namespace orvelle
