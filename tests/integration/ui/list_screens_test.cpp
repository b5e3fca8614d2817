// The list screens against a real history store in a temporary folder, with the desktop faked.
#include "link_fixture.h"
#include "core/settings/settings.h"
#include "ui/l10n/window_texts.h"
#include "ui/screens/history_screen.h"
#include "ui/screens/relink_screen.h"
#include "ui/widgets/actions_button.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/fading_label.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/wrapping_text.h"

#include <QAction>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace orvelle::ui {
namespace {

using testing::awaitTask;

constexpr int kWaitMs = 10000;

QString titleOf(const ExpandableBox* box)
{
    if (auto* elided = box->header()->findChild<ElidedLabel*>())
        return elided->text();
    if (auto* faded = box->header()->findChild<FadingLabel*>())
        return faded->text();
    return {};
}

QString bodyOf(const ExpandableBox* box)
{
    if (auto* text = box->body()->findChild<WrappingText*>())
        return text->text();
    if (auto* faded = box->body()->findChild<FadingLabel*>())
        return faded->text();
    return {};
}

// The entry's menu items, in order.
QList<QAction*> actionsOf(const ExpandableBox* box)
{
    return box->body()->findChild<ActionsButton*>()->actionsMenu()->actions();
}

QList<bool> enabledActionsOf(const ExpandableBox* box)
{
    QList<bool> enabled;
    for (const QAction* action : actionsOf(box))
        enabled << action->isEnabled();
    return enabled;
}

// Whether a text label of the page is on screen, as far as the page decides.
bool showsLabel(const QWidget& screen, const QString& text)
{
    for (const QLabel* label : screen.findChildren<QLabel*>()) {
        if (label->text() == text)
            return label->isVisibleTo(&screen);
    }
    return false;
}

// A folder picker that answers only when the test says so, as a real dialog waits for the user.
class WaitingFilePicker : public QObject, public platform::FilePicker {
    Q_OBJECT

public:
    QCoro::Task<std::optional<QString>> pickFile(platform::FilePickerRequest) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickFolder(platform::FolderPickerRequest) override
    {
        ++asked;
        co_await qCoro(this, &WaitingFilePicker::answered);
        co_return answer;
    }
    void answerWith(const QString& folder)
    {
        answer = folder;
        emit answered();
    }

    int asked = 0;
    std::optional<QString> answer;

signals:
    void answered();
};

class ListScreensTest : public testing::LinkTest {
protected:
    // The screen as the window shows it, on the process's store and the test's core.
    template <class Screen>
    std::unique_ptr<Screen> make()
    {
        auto screen = std::make_unique<Screen>(*historyStore, session->notifications());
        screen->resize(580, 650);
        screen->show();
        return screen;
    }

    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kWaitMs); }

    // Bypasses the store's save rules, which insist on a link: old versions stored without one.
    static qint64 putCreated(CreatedLink link)
    {
        historyStore->createdLinkBox.put(link);
        return link.id;
    }
    static qint64 putRelinked(RelinkedPath path)
    {
        historyStore->relinkPathBox.put(path);
        return path.id;
    }
};

TEST_F(ListScreensTest, TheCreatedLinksHintNamesTheDesktopsFileManagerInTheWindowsLanguage)
{
    using platform::OsFamily;
    const struct {
        const char* language;
        OsFamily os;
        const char* explanation;
    } cases[] = {
        {"en", OsFamily::macOS,
         "Your latest created links will be shown here. Create a link by using the context menu entry in your finder."},
        {"en", OsFamily::linuxDesktop,
         "Your latest created links will be shown here. Create a link by using the context menu entry in your file "
         "manager."},
        {"de", OsFamily::macOS,
         "Ihre zuletzt erstellten Links werden hier angezeigt. Erstellen Sie eine Verknüpfung, indem Sie den "
         "Kontextmenüeintrag in Ihrem Finder verwenden."},
        {"de", OsFamily::linuxDesktop,
         "Ihre zuletzt erstellten Links werden hier angezeigt. Erstellen Sie eine Verknüpfung, indem Sie den "
         "Kontextmenüeintrag in Ihrem Dateimanager verwenden."},
        {"es", OsFamily::linuxDesktop,
         "Se mostrarán aquí tus últimos enlaces creados. Crea un enlace utilizando la entrada del menú contextual de "
         "tu gestor de archivos."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.os == OsFamily::macOS ? " on a Mac" : " on Linux"));
        platform::ServiceRegistry::instance().set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile{c.os, 0, {}}));
        l10n::installWindowTexts(QString::fromLatin1(c.language));
        auto screen = make<CreatedLinkScreen>();
        EXPECT_TRUE(showsLabel(*screen, QString::fromUtf8(c.explanation)));
    }
    l10n::installWindowTexts(QStringLiteral("en"));
}

struct ScreenCase {
    const char* name;
    std::function<std::unique_ptr<ListScreen>()> make;
    QString emptyHeading;
    std::function<void()> saveOne;
    QString expectedTitle;
    std::function<qsizetype()> stored;
};

TEST_F(ListScreensTest, EachScreenStartsEmptyShowsWhatIsSavedAndIsEmptyAgainAfterTheLastDelete)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    const ScreenCase cases[] = {
        {"created links", [this]() -> std::unique_ptr<ListScreen> { return make<CreatedLinkScreen>(); },
         "No links created yet",
         [&] { historyStore->saveCreatedLink(CreatedLink{0, "/home/u/made.txt", "https://orvelle.app/link?f=made", when, false}); },
         "/home/u/made.txt", [] { return historyStore->createdLinks().size(); }},
        {"opened links", [this]() -> std::unique_ptr<ListScreen> { return make<OpenedLinkScreen>(); },
         "No links opened yet",
         [&] { historyStore->saveOpenedLink(OpenedLink{0, "https://orvelle.app/link?f=got", "/home/u/got.txt", when, false}); },
         "/home/u/got.txt", [] { return historyStore->openedLinks().size(); }},
        {"relinked paths", [this]() -> std::unique_ptr<ListScreen> { return make<RelinkScreen>(); },
         "No relinked paths yet",
         [] { historyStore->saveRelinkedPath(RelinkedPath{0, "/Users/them/Drive", "/home/u/Drive"}); },
         "/Users/them/Drive", [] { return historyStore->relinkedPaths().size(); }},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto screen = c.make();
        EXPECT_EQ(screen->state(), ScreenState::empty);
        EXPECT_TRUE(showsLabel(*screen, c.emptyHeading));

        // Saved elsewhere in the program, with nobody touching the screen.
        c.saveOne();
        ASSERT_TRUE(waitFor([&] { return screen->entryBoxes().size() == 1; }));
        EXPECT_EQ(screen->state(), ScreenState::list);
        EXPECT_FALSE(showsLabel(*screen, c.emptyHeading));
        EXPECT_EQ(titleOf(screen->entryBoxes()[0]), c.expectedTitle);

        actionsOf(screen->entryBoxes()[0]).last()->trigger();
        EXPECT_TRUE(waitFor([&] { return screen->state() == ScreenState::empty; }));
        EXPECT_TRUE(screen->entryBoxes().isEmpty());
        EXPECT_TRUE(showsLabel(*screen, c.emptyHeading));
        EXPECT_EQ(c.stored(), 0);
    }
}

TEST_F(ListScreensTest, WhatAnotherProcessCommitsShowsUp)
{
    const auto created = make<CreatedLinkScreen>();
    const auto relinked = make<RelinkScreen>();
    ASSERT_EQ(created->state(), ScreenState::empty);

    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(ORVELLE_HISTORY_WRITER), {root()});
    ASSERT_TRUE(writer.waitForStarted(kWaitMs));
    const bool arrived = waitFor([&] { return !created->entryBoxes().isEmpty() && !relinked->entryBoxes().isEmpty(); });
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    writer.waitForFinished(kWaitMs);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(titleOf(created->entryBoxes()[0]).startsWith("/burst/"));
    EXPECT_TRUE(bodyOf(created->entryBoxes()[0]).startsWith("https://orvelle.app/link?f="));
    EXPECT_TRUE(titleOf(relinked->entryBoxes()[0]).startsWith("/burst/"));
}

TEST_F(ListScreensTest, MissingValuesReadAsReplacementsAndDisableOnlyWhatNeedsThem)
{
    const QString path = QStringLiteral("/home/u/a.txt");
    const QString link = QStringLiteral("https://orvelle.app/link?f=a");
    const struct {
        const char* name;
        CreatedLink stored;
        QString title;
        QString body;
        QList<bool> enabled;  // Open, Copy, Delete
    } cases[] = {
        {"complete", {0, path, link, {}, true}, path, link, {true, true, true}},
        {"no local path", {0, std::nullopt, link, {}, true}, "Local path not found", link, {false, true, true}},
        {"no folder flag", {0, path, link, {}, std::nullopt}, path, link, {false, true, true}},
        {"no link", {0, path, std::nullopt, {}, false}, path, "Link not found", {true, false, true}},
        {"nothing", {0, std::nullopt, std::nullopt, {}, std::nullopt}, "Local path not found", "Link not found",
         {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        historyStore->database().change("DELETE FROM CreatedLink");
        putCreated(c.stored);
        const auto screen = make<CreatedLinkScreen>();
        ASSERT_EQ(screen->entryBoxes().size(), 1);
        const ExpandableBox* box = screen->entryBoxes()[0];
        EXPECT_EQ(titleOf(box), c.title);
        EXPECT_EQ(bodyOf(box), c.body);
        EXPECT_EQ(enabledActionsOf(box), c.enabled);
        EXPECT_EQ(actionsOf(box)[0]->text(), "Open");
        EXPECT_EQ(actionsOf(box)[1]->text(), "Copy");
        EXPECT_EQ(actionsOf(box)[2]->text(), "Delete");
    }

    // Copy hands the link to the clipboard.
    historyStore->database().change("DELETE FROM CreatedLink");
    putCreated({0, path, link, {}, true});
    const auto created = make<CreatedLinkScreen>();
    actionsOf(created->entryBoxes()[0])[1]->trigger();
    EXPECT_TRUE(waitFor([&] { return clipboard->text() == link; }));

    // A relinked path without either folder still offers both items; a relink of it ends quietly.
    putRelinked({0, std::nullopt, std::nullopt});
    const auto relinked = make<RelinkScreen>();
    ASSERT_EQ(relinked->entryBoxes().size(), 1);
    // (Each delivery builds new boxes, so none is held across events.)
    EXPECT_EQ(titleOf(relinked->entryBoxes()[0]), "Source not found");
    EXPECT_EQ(bodyOf(relinked->entryBoxes()[0]), "Target not found");
    EXPECT_EQ(enabledActionsOf(relinked->entryBoxes()[0]), (QList<bool>{true, true}));
    actionsOf(relinked->entryBoxes()[0])[0]->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(relinked->messageBar()->isHidden());
    EXPECT_TRUE(picker->folderRequests().isEmpty());
    actionsOf(relinked->entryBoxes()[0])[1]->trigger();
    EXPECT_TRUE(waitFor([&] { return relinked->state() == ScreenState::empty; }));
}

TEST_F(ListScreensTest, OpenedBoxesStayOpenAndTheListStaysWhereItWasAcrossDeliveries)
{
    QList<qint64> ids;
    for (int i = 0; i < 12; ++i) {
        CreatedLink link{0, QStringLiteral("/home/u/file-%1.txt").arg(i), QStringLiteral("https://orvelle.app/link?f=%1").arg(i),
                         QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i), false};
        historyStore->saveCreatedLink(link);
        ids << link.id;
    }
    const auto screen = make<CreatedLinkScreen>();
    screen->resize(580, 400);
    ASSERT_EQ(screen->entryBoxes().size(), 12);
    // Newest first: the box of ids[8] is fourth.
    const QPointer<ExpandableBox> opened = screen->entryBoxes()[3];
    opened->setExpanded(true);
    QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 100; }));
    bar->setValue(60);
    // The box at the top of the view, and how far the view is into it.
    const QPointer<ExpandableBox> top = screen->entryBoxes()[1];
    ASSERT_LE(top->y(), 60);
    ASSERT_GT(top->geometry().bottom(), 60);
    const int intoTop = bar->value() - top->y();

    CreatedLink newer{0, "/home/u/newest.txt", "https://orvelle.app/link?f=new", QDateTime::fromMSecsSinceEpoch(1'800'000'000'000), false};
    historyStore->saveCreatedLink(newer);
    ASSERT_TRUE(waitFor([&] { return screen->entryBoxes().size() == 13; }));

    // The boxes the delivery did not change are the same boxes, as the user left them.
    ASSERT_FALSE(opened.isNull());
    EXPECT_EQ(screen->entryBoxes()[4], opened.data());
    QList<QString> open;
    for (const ExpandableBox* box : screen->entryBoxes()) {
        if (box->isExpanded())
            open << titleOf(box);
    }
    EXPECT_EQ(open, QList<QString>{"/home/u/file-8.txt"});
    // The entry that arrived above does not push what the user looks at down.
    ASSERT_FALSE(top.isNull());
    EXPECT_EQ(bar->value() - top->y(), intoTop);

    // A box closed by the user stays closed through the next delivery.
    screen->entryBoxes()[4]->setExpanded(false);
    historyStore->removeCreatedLink(ids[0]);
    ASSERT_TRUE(waitFor([&] { return screen->entryBoxes().size() == 12; }));
    for (const ExpandableBox* box : screen->entryBoxes())
        EXPECT_FALSE(box->isExpanded()) << titleOf(box).toStdString();
}

TEST_F(ListScreensTest, ARelinkConfirmsOnlyWhenItChangedTheEntryWhileTheScreenIsThere)
{
    const QString before = makeFolder("before");
    const QString chosen = makeFolder("chosen");
    const qint64 id = putRelinked({0, QStringLiteral("/Users/them/Drive/Team"), before});

    {
        SCOPED_TRACE("cancelled");
        const auto screen = make<RelinkScreen>();
        picker->queueAnswer(std::nullopt);
        actionsOf(screen->entryBoxes()[0])[0]->trigger();
        EXPECT_TRUE(waitFor([&] { return picker->folderRequests().size() == 1; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen->messageBar()->isHidden());
        EXPECT_EQ(historyStore->relinkPathBox.get(id)->dst, before);
    }
    {
        SCOPED_TRACE("chosen");
        const auto screen = make<RelinkScreen>();
        picker->queueAnswer(chosen);
        actionsOf(screen->entryBoxes()[0])[0]->trigger();
        ASSERT_TRUE(waitFor([&] { return !screen->messageBar()->isHidden(); }));
        EXPECT_EQ(screen->messageBar()->text(), "Relink successful");
        // The bar lies along the bottom of the screen.
        EXPECT_LE(screen->messageBar()->geometry().bottom(), screen->height());
        EXPECT_GT(screen->messageBar()->geometry().top(), screen->height() / 2);
        EXPECT_TRUE(waitFor([&] { return bodyOf(screen->entryBoxes()[0]) == chosen; }));
        screen->messageBar()->closeButton()->click();
        EXPECT_TRUE(screen->messageBar()->isHidden());
    }
    {
        SCOPED_TRACE("screen gone before the answer");
        auto waiting = std::make_shared<WaitingFilePicker>();
        platform::ServiceRegistry::instance().set<platform::FilePicker>(waiting);
        auto screen = make<RelinkScreen>();
        actionsOf(screen->entryBoxes()[0])[0]->trigger();
        ASSERT_TRUE(waitFor([&] { return waiting->asked == 1; }));
        screen.reset();
        // The relink still completes; only its confirmation has nowhere to go.
        waiting->answerWith(before);
        EXPECT_TRUE(waitFor([&] { return historyStore->relinkPathBox.get(id)->dst == before; }));
    }
}

TEST_F(ListScreensTest, OpenEndsWithTheNotificationForHowItWent)
{
    settings::setOpenFilesWith("openInApp");
    settings::setShowNotificationOnOpen(true);
    paths->setDownloadFolder(root() + "/Downloads");
    const struct {
        const char* name;
        QString path;
        QString notification;
    } cases[] = {
        {"opened", makeFile("docs/a.pdf"), "Success"},
        {"in the download folder", makeFile("Downloads/a.pdf"), "Download folder detected"},
        // Revealed for its extension, yet these screens call it a success.
        {"an excluded extension", makeFile("docs/install.sh"), "Success"},
        {"gone", root() + "/docs/missing.pdf", "Ups something went wrong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        historyStore->database().change("DELETE FROM OpenedLink");
        historyStore->saveOpenedLink(OpenedLink{0, "https://orvelle.app/link?f=x", c.path, QDateTime::currentDateTime(), false});
        notifications->shown.clear();
        const auto screen = make<OpenedLinkScreen>();
        actionsOf(screen->entryBoxes()[0])[0]->trigger();
        ASSERT_TRUE(waitFor([&] { return !notifications->shown.isEmpty(); }));
        EXPECT_EQ(notificationTitles(), QStringList{c.notification});
    }
}

TEST_F(ListScreensTest, AnUnreadableStreamShowsTheErrorWithoutTitleUntilAGoodDelivery)
{
    historyStore->database().change("ALTER TABLE CreatedLink RENAME TO Elsewhere");
    const auto screen = make<CreatedLinkScreen>();
    EXPECT_EQ(screen->state(), ScreenState::error);
    EXPECT_FALSE(showsLabel(*screen, "Last created links"));
    bool errorShown = false;
    for (const QLabel* label : screen->findChildren<QLabel*>())
        errorShown = errorShown || (label->text().startsWith("Error: ") && label->text().contains("CreatedLink") &&
                                    label->isVisibleTo(screen.get()));
    EXPECT_TRUE(errorShown);

    historyStore->database().change("ALTER TABLE Elsewhere RENAME TO CreatedLink");
    historyStore->saveCreatedLink(CreatedLink{0, "/home/u/a.txt", "https://orvelle.app/link?f=a", QDateTime::currentDateTime(), false});
    EXPECT_TRUE(waitFor([&] { return screen->state() == ScreenState::list; }));
    EXPECT_TRUE(showsLabel(*screen, "Last created links"));
}

TEST_F(ListScreensTest, AListThatCannotBeReadAfterAChangeShowsTheErrorUntilItCanBeReadAgain)
{
    const auto screen = make<CreatedLinkScreen>();
    historyStore->saveCreatedLink(CreatedLink{0, "/home/u/a.txt", "https://orvelle.app/link?f=a", QDateTime::currentDateTime(), false});
    // The list is read again after the commit, on the event loop: by then the table is gone.
    historyStore->database().change("ALTER TABLE CreatedLink RENAME TO Elsewhere");
    EXPECT_TRUE(waitFor([&] { return screen->state() == ScreenState::error; }));
    EXPECT_FALSE(showsLabel(*screen, "Last created links"));

    // Back without a further commit: the store tries again by itself.
    historyStore->database().change("ALTER TABLE Elsewhere RENAME TO CreatedLink");
    EXPECT_TRUE(waitFor([&] { return screen->state() == ScreenState::list; }));
    EXPECT_EQ(screen->entryBoxes().size(), 1);
}

TEST_F(ListScreensTest, AfterAFailedReadEveryScreenGetsItsListAgainThoughOnlyAnotherListChanged)
{
    const auto created = make<CreatedLinkScreen>();
    const auto opened = make<OpenedLinkScreen>();
    // A delivery while both are watched: the store has seen every list as it is now.
    historyStore->saveCreatedLink(CreatedLink{0, "/home/u/a.txt", "https://orvelle.app/link?f=a", QDateTime::currentDateTime(), false});
    ASSERT_TRUE(waitFor([&] { return created->entryBoxes().size() == 1; }));
    // Only the opened links change, and their list cannot be read: every screen shows the failure.
    historyStore->saveOpenedLink(OpenedLink{0, "https://orvelle.app/link?f=b", "/home/u/b.txt", QDateTime::currentDateTime(), false});
    historyStore->database().change("ALTER TABLE OpenedLink RENAME TO Elsewhere");
    ASSERT_TRUE(waitFor([&] { return created->state() == ScreenState::error; }));

    // Readable again without a further commit: the created links come back, though they never changed.
    historyStore->database().change("ALTER TABLE Elsewhere RENAME TO OpenedLink");
    EXPECT_TRUE(waitFor([&] { return created->state() == ScreenState::list; }));
    ASSERT_EQ(created->entryBoxes().size(), 1);
    EXPECT_EQ(titleOf(created->entryBoxes()[0]), "/home/u/a.txt");
    EXPECT_TRUE(waitFor([&] { return opened->state() == ScreenState::list; }));
}

TEST_F(ListScreensTest, LongPathsAndLinksNeverWidenTheWindow)
{
    const QString longPath = "/home/u/" + QString(400, 'p') + ".txt";
    const QString longLink = "https://orvelle.app/link?f=" + QString(600, 'l');
    historyStore->saveCreatedLink(CreatedLink{0, longPath, longLink, QDateTime::currentDateTime(), false});
    historyStore->saveRelinkedPath(RelinkedPath{0, longPath, "/home/u/" + QString(600, 'd')});
    const auto created = make<CreatedLinkScreen>();
    const auto relinked = make<RelinkScreen>();
    for (ListScreen* screen : {static_cast<ListScreen*>(created.get()), static_cast<ListScreen*>(relinked.get())}) {
        screen->entryBoxes()[0]->setExpanded(true);
        screen->resize(320, 650);
        QCoreApplication::processEvents();
        EXPECT_LT(screen->minimumSizeHint().width(), 320);
        EXPECT_LE(screen->entryBoxes()[0]->width(), 320);
    }
    // The link wraps onto many lines instead.
    auto* link = created->entryBoxes()[0]->body()->findChild<WrappingText*>();
    EXPECT_GT(link->height(), 5 * link->fontMetrics().lineSpacing());
    // The target keeps to two lines.
    auto* target = relinked->entryBoxes()[0]->body()->findChild<FadingLabel*>();
    EXPECT_TRUE(target->isCut());
    EXPECT_LE(target->height(), 2 * target->fontMetrics().lineSpacing() + 1);
}

}  // namespace
}  // namespace orvelle::ui

#include "list_screens_test.moc"
