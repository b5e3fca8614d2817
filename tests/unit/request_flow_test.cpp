#include "core/app/app.h"
#include "core/app/core.h"
#include "core/app/handover.h"
#include "core/app/main.h"
#include "core/app/parser.h"
#include "core/app/request_queue.h"
#include "core/app/start_up.h"
#include "core/app/window_content.h"
#include "core/diagnostics/reporting.h"
#include "core/drives/cloud_drive.h"
#include "fakes/fake_app_links.h"
#include "fakes/recording_window_manager.h"
#include "link_fixture.h"
#include "core/links/link.h"
#include "orvelle/build_settings.h"
#include "platform/handover.h"
#include "platform/runtime/qt_app_links.h"
#include "platform/runtime/sleep.h"
#include "platform/single_window.h"
#include "platform/window_manager.h"
#include "ui/screens/file_extensions_list.h"
#include "ui/screens/history_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/shell/main_window_content.h"
#include "ui/shell/navigation.h"
#include "ui/shell/root.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <coroutine>
#include <memory>

#include <gmock/gmock.h>

namespace orvelle {
namespace {

using testing::awaitTask;
using ::testing::HasSubstr;

class ParserTest : public testing::LinkTest {
protected:
    // A forced crash fails at once; what reporting is handed is recorded.
    Core::Options sessionOptions() const override
    {
        Core::Options options;
        options.forceCrashDelay = std::chrono::milliseconds(0);
        options.reporting.observeCaptures = [this](const reporting::ExceptionRecord& record) {
            reported << record.value;
        };
        return options;
    }

    void parse(QStringList arguments)
    {
        request = awaitTask(parser::readRequest(std::move(arguments), session->reporting()));
    }
    static QString payloadOf(const QString& link) { return link::decodePayload(link::parseQuery(link).value("p")); }
    // The request the last parse read.
    Request request;
    // The errors handed to reporting, by their text; filled by the session's reporting.
    mutable QStringList reported;
};

TEST_F(ParserTest, RequestsWithoutWorkOpenTheWindow)
{
    const QString file = makeFile("users/user2/a.txt");
    const QList<QStringList> cases = {
        {},
        {"-ToastActivated", file, "-Embedding"},
        {"--squirrel-firstrun", file},
        {root() + "/missing.txt", file},
        {"not a path and not a link"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        parse(arguments);
        EXPECT_EQ(request.appMode, AppMode::launchUI);
        EXPECT_TRUE(request.createdLinkText.isEmpty());
    }
    EXPECT_THAT(logText().toStdString(), HasSubstr("[I] squirrel firstrun called"));
    EXPECT_TRUE(historyStore->createdLinks().isEmpty());
}

TEST_F(ParserTest, InstallerHooksEndTheRequest)
{
    const std::pair<QStringList, const char*> cases[] = {
        {{"--squirrel-install", "1.0"}, "squirrel install called"},
        {{"--squirrel-updated=1.0"}, "squirrel updated called"},
        {{"--squirrel-uninstall", "1.0"}, "squirrel remove integrations finished"},
    };
    for (const auto& [arguments, line] : cases) {
        SCOPED_TRACE(line);
        parse(arguments);
        EXPECT_EQ(request.appMode, AppMode::installOrUpdate);
        EXPECT_THAT(logText().toStdString(), HasSubstr(line));
    }
}

TEST(HeadlessWorkTest, OnlyPathsAndLinksOutsideTheHooksAskForIt)
{
    const std::pair<QStringList, bool> cases[] = {
        {{}, false},
        {{"--squirrel-firstrun"}, false},
        {{"--squirrel-install", "1.0"}, false},
        {{"--squirrel-updated=1.0", "/tmp/a"}, false},
        {{"--forceCrash", "/tmp/a"}, false},
        {{"--unknown", "/tmp/a"}, false},
        {{"-ToastActivated"}, false},
        {{"/tmp/a"}, true},
        {{"/tmp/a", "--no-forceCrash"}, false},
        {{"--update-integrations", "https://orvelle.app/link?p=L3RtcA%3D%3D"}, true},
        {{"/tmp/a<|>/tmp/b<|>1"}, true},
    };
    for (const auto& [arguments, headless] : cases)
        EXPECT_EQ(parser::headlessWork(arguments).any(), headless) << arguments.join(' ').toStdString();

    EXPECT_TRUE(parser::headlessWork({"https://orvelle.app/link?p=L3RtcA%3D%3D"}).opensLinks);
    EXPECT_TRUE(parser::headlessWork({"orvelle://link?p=L3RtcA%3D%3D<|>/tmp/x<|>1"}).opensLinks);
    EXPECT_FALSE(parser::headlessWork({"/tmp/a"}).opensLinks);
    EXPECT_FALSE(parser::headlessWork({"--squirrel-install", "https://orvelle.app/link?p=L3RtcA%3D%3D"}).opensLinks);
    EXPECT_TRUE(parser::headlessWork({"/tmp/a", "https://orvelle.app/link?p=L3RtcA%3D%3D"}).makesLinks);
    EXPECT_FALSE(parser::headlessWork({"https://orvelle.app/link?p=L3RtcA%3D%3D"}).makesLinks);
    EXPECT_FALSE(parser::headlessWork({"--squirrel-firstrun", "/tmp/a"}).makesLinks);
}

TEST(TerminalAnswerTest, OnlyHelpVersionAndUnknownOptionsAreAnsweredOnATerminal)
{
    const struct {
        QStringList arguments;
        std::optional<int> status;  // none: the request goes on as usual
    } cases[] = {
        {{"--help"}, 0},
        {{"/tmp/a", "-h"}, 0},
        {{"--version"}, 0},
        {{"--nope"}, 2},
        {{"/tmp/a", "--squirrel-install"}, 2},  // a value is missing
        {{}, std::nullopt},
        {{"/tmp/a", "https://orvelle.app/link?p=L3RtcA%3D%3D"}, std::nullopt},
        {{"--update-integrations", "/tmp/a"}, std::nullopt},
        {{"--", "--help"}, std::nullopt},  // a path of that name
        {{"-ToastActivated", "-Embedding", "--help"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const std::optional<parser::TerminalAnswer> answer = parser::terminalAnswer(c.arguments);
        ASSERT_EQ(answer.has_value(), c.status.has_value());
        if (!answer)
            continue;
        EXPECT_EQ(answer->exitStatus, *c.status);
        EXPECT_EQ(answer->toStandardError, *c.status != 0);
        EXPECT_FALSE(answer->text.isEmpty());
    }
}

TEST_F(ParserTest, OnePathMakesOneStoredLink)
{
    const QString file = makeFile("users/user2/Docs/b.txt");
    parse({"--update-integrations", "file://" + file});
    EXPECT_EQ(request.appMode, AppMode::createLink);
    EXPECT_EQ(payloadOf(request.createdLinkText), "{user}/Docs/b.txt");
    ASSERT_EQ(historyStore->createdLinks().size(), 1);
    EXPECT_EQ(historyStore->createdLinks()[0].srcPath, file);
    EXPECT_THAT(logText().toStdString(), HasSubstr("[I] update integrations called"));
}

TEST_F(ParserTest, TheTargetsFieldsAndCleaning)
{
    const QString file = makeFile("users/user2/c.txt");
    const QString drive = makeFolder("users/user2/X:");
    const std::tuple<QString, bool, QString> cases[] = {
        {file + "<|>inParent", true, "{user}/c.txt?inp=1"},
        {file + "<|>inParent<|>more", true, "{user}/c.txt?inp=1"},
        {file + "<|>other", false, "{user}/c.txt"},
        {drive + "\"", false, "{user}/X:/"},
    };
    for (const auto& [target, inParent, payload] : cases) {
        SCOPED_TRACE(target.toStdString());
        parse({target});
        EXPECT_EQ(request.appMode, AppMode::createLink);
        EXPECT_EQ(request.openInParent, inParent);
        EXPECT_EQ(payloadOf(request.createdLinkText), payload);
    }
}

TEST_F(ParserTest, SeveralPathsAreSortedCountedAndNotStored)
{
    const QString b = makeFile("users/user2/b.txt");
    const QString a = makeFile("users/user2/a.txt");
    parse({b, root() + "/missing.txt", "file://" + a, "--update-integrations"});
    EXPECT_EQ(request.appMode, AppMode::createLink);
    ASSERT_EQ(request.pathToUriList.size(), 2);
    EXPECT_EQ(request.pathToUriList[0].path, a);
    EXPECT_EQ(request.pathToUriList[1].path, b);
    EXPECT_EQ(request.failedPathCount, 1);
    EXPECT_TRUE(historyStore->createdLinks().isEmpty());

    // The next request in the same process starts afresh.
    parse({a});
    EXPECT_TRUE(request.pathToUriList.isEmpty());
    EXPECT_EQ(request.failedPathCount, 0);
}

TEST_F(ParserTest, LinksAreResolved)
{
    const QString file = makeFile("users/user2/d.txt");
    parse({link::buildLink({{"p", link::encodePayload("{user}/d.txt?inp=1")}})});
    EXPECT_EQ(request.appMode, AppMode::resolveLinkSuccess);
    EXPECT_EQ(request.resolvedPath, file);
    EXPECT_TRUE(request.openInParent);

    parse({link::buildLink({{"p", link::encodePayload("{user}/gone.txt?inp=1")}})});
    EXPECT_EQ(request.appMode, AppMode::resolveLinkFail);
    EXPECT_EQ(request.resolvedPath, home + "/gone.txt");
    EXPECT_TRUE(request.openInParent);

    parse({link::httpsPrefix() + "?f=name"});
    EXPECT_EQ(request.appMode, AppMode::resolveLinkFail);
    EXPECT_EQ(request.resolvedPath, "");
}

TEST_F(ParserTest, ParseFailuresAreLoggedAndLeaveTheWindowMode)
{
        const QStringList failing[] = {{"--bogus", makeFile("users/user2/e.txt")}, {"--forceCrash"}, {"--no-forceCrash"}};
    for (const QStringList& arguments : failing) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        parse(arguments);
        EXPECT_EQ(request.appMode, AppMode::launchUI);
    }
    const std::string log = logText().toStdString();
    EXPECT_THAT(log, HasSubstr("[E] Error during _parseArgs with Unknown option 'bogus'."));
    EXPECT_THAT(log, HasSubstr("[E] Error during _parseArgs with Forced crash for testing\nstackTrace: #0"));
    EXPECT_TRUE(historyStore->createdLinks().isEmpty());
}

TEST_F(ParserTest, AMissingUserNameFailsLinkCreationWhole)
{
    const QString a = makeFile("users/user2/a.txt");
    qputenv("USER", "");
    parse({a});
    EXPECT_EQ(request.appMode, AppMode::createLink);
    EXPECT_TRUE(request.createdLinkText.isEmpty());
    EXPECT_THAT(logText().toStdString(),
                HasSubstr("[E] Error during createRemoteUri(s) with Failed to get username from env"));
}

class ModeHandlingTest : public ParserTest {
protected:
    bool finish(QStringList arguments)
    {
        parse(std::move(arguments));
        return awaitTask(app::finishRequest(request, session->notifications())).showWindow;
    }
    QStringList notificationTexts() const
    {
        QStringList texts;
        for (const auto& shown : notifications->shown) texts << shown.title + " | " + shown.body;
        return texts;
    }
};

TEST_F(ModeHandlingTest, CreatedLinksAreCopiedAndAnnounced)
{
    const QString a = makeFile("users/user2/a.txt");
    const QString b = makeFile("users/user2/b.txt");
    const QString c = makeFile("users/user2/c.txt");
    EXPECT_FALSE(finish({a}));
    EXPECT_EQ(clipboard->text(), request.createdLinkText);

    appState().copyLocalPathOnMultiLink = true;
    EXPECT_FALSE(finish({a, b, c}));
    EXPECT_EQ(clipboard->text().count('\n'), 2);
    EXPECT_TRUE(clipboard->text().startsWith(a + "\t" + link::httpsPrefix()));

    // Only the first of several paths exists: its link, announced as one.
    EXPECT_FALSE(finish({a, root() + "/gone.txt"}));
    EXPECT_EQ(clipboard->text(), request.pathToUriList[0].link);

    EXPECT_EQ(notificationTexts(), (QStringList{"Web link created | Link copied to clipboard",
                                                "Web links created | 3 Links copied to clipboard.",
                                                "Web link created | Link copied to clipboard"}));
}

// A clipboard that does not take the text (no helper, no display server, a compositor that
// refuses): the links are still made, kept and printed, and the notification says they are not
// on the clipboard; only a kept link is pointed to in the window.
TEST_F(ModeHandlingTest, LinksThatDoNotReachTheClipboardAreNotAnnouncedAsCopied)
{
    const QString a = makeFile("users/user2/a.txt");
    const QString b = makeFile("users/user2/b.txt");
    const QString gone = root() + "/gone.txt";
    const struct {
        const char* name;
        QStringList arguments;
        QString notification;
        std::optional<QString> payload;
        qsizetype printedLines;
    } cases[] = {
        {"one path",
         {a},
         "Web link not copied | Link created but not copied to clipboard. Click to copy it from the last created "
         "links in Orvelle",
         QString(orvelle::notifications::kNavigateCreatedLinksPayload),
         1},
        // Several links are not kept in the history, so the notification leads nowhere.
        {"several paths",
         {a, b, gone},
         "Web links not copied | 2 Links created but not copied to clipboard. 1 Link(s) failed.",
         std::nullopt,
         2},
        {"the only one of several paths that exists",
         {a, gone},
         "Web links not copied | 1 Links created but not copied to clipboard. 1 Link(s) failed.",
         std::nullopt,
         1},
    };
    clipboard->refuses = true;
    // Silencing the success must not silence the failure.
    settings::setShowNotificationOnCreate(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifications->shown.clear();
        parse(c.arguments);
        const RequestOutcome outcome = awaitTask(app::finishRequest(request, session->notifications()));
        EXPECT_FALSE(outcome.showWindow);
        ASSERT_TRUE(outcome.terminalText.has_value());
        EXPECT_EQ(outcome.terminalText->split('\n').size(), c.printedLines);
        EXPECT_EQ(outcome.terminalText->count(link::httpsPrefix()), c.printedLines);
        EXPECT_EQ(notificationTexts(), QStringList{c.notification});
        ASSERT_EQ(notifications->shown.size(), 1);
        EXPECT_EQ(notifications->shown.first().payload, c.payload);
        // The one-path request's link, and no other, is where the click leads.
        const QList<CreatedLink> kept = historyStore->createdLinks();
        ASSERT_EQ(kept.size(), 1);
        if (c.payload) {
            EXPECT_EQ(kept.first().createdLink, outcome.terminalText);
        }
    }
    EXPECT_TRUE(clipboard->history().isEmpty());
    EXPECT_THAT(logText().toStdString(), ::testing::Not(HasSubstr("Error during")));
}

TEST_F(ModeHandlingTest, AFailedCreationCopiesNothingAndSaysSo)
{
    const QString a = makeFile("users/user2/a.txt");
    qputenv("USER", "");
    EXPECT_FALSE(finish({a}));
    EXPECT_TRUE(clipboard->history().isEmpty());
    EXPECT_EQ(notificationTexts(), QStringList{"Ups something went wrong | The link could not be created"});
}

// A history that takes no writes, as on a full disk: making a link and opening one need no disk,
// so they go on; every entry that could not be written is logged and reported.
TEST_F(ModeHandlingTest, AHistoryThatTakesNoWritesCostsNeitherTheLinkNorTheOpening)
{
    const QString file = makeFile("users/user2/d.txt");
    const QString script = makeFile("users/user2/tools/setup.sh");
    const QString fileLink = awaitTask(link::createRemoteUri(file, false));
    const QString scriptLink = awaitTask(link::createRemoteUri(script, false));
    historyStore->database().run("PRAGMA query_only = ON");

    EXPECT_FALSE(finish({file}));
    EXPECT_THAT(request.createdLinkText.toStdString(), ::testing::StartsWith(link::httpsPrefix().toStdString()));
    EXPECT_EQ(clipboard->text(), request.createdLinkText);

    settings::setOpenFilesWith("openInExplorer");
    EXPECT_FALSE(finish({fileLink}));
    // The extension list was never seeded, and cannot be now: its defaults still hold.
    settings::setOpenFilesWith("openInApp");
    EXPECT_FALSE(finish({scriptLink}));
    EXPECT_EQ(fileManager->shownItems, (QStringList{file, script}));

    EXPECT_EQ(notificationTexts(),
              (QStringList{"Web link created | Link copied to clipboard", "Success | Remote link opened",
                           "Executable file detected | setup.sh cannot be opened directly. Click to change this "
                           "behavior in the Orvelle settings"}));
    const std::string log = logText().toStdString();
    for (const char* operation : {"saveCreatedRemoteUri", "saveOpenedRemoteUri", "getOpenWithFileExtensions"})
        EXPECT_THAT(log, HasSubstr(std::string("[E] Error during ") + operation + " with attempt to write a readonly"));
    EXPECT_EQ(reported.size(), 4);  // the link, two openings and the seeding

    // With writes back, the same store takes the next entries.
    historyStore->database().run("PRAGMA query_only = OFF");
    EXPECT_FALSE(finish({file}));
    EXPECT_EQ(historyStore->createdLinks().size(), 1);
    EXPECT_NE(historyStore->getOpenWithFileExtensions().first().id, 0);
}

TEST_F(ModeHandlingTest, ANameThatIsNotUtf8IsRefusedAndTheOtherPathsGetTheirLinks)
{
    const QString a = makeFile("users/user2/a.txt");
    const QString b = makeFile("users/user2/b.txt");
    // How Qt hands over the name "caf\xE9.txt" from an old Latin-1 archive.
    const QString unreadable = home + QString::fromUtf8("/caf\uFFFD.txt");
    const QString twoMadeOneFailed = "Web links created | 2 Links copied to clipboard. 1 Link(s) failed.";
    const struct {
        const char* name;
        QStringList arguments;
        QStringList links;  // the paths that got one
        QString notification;
    } cases[] = {
        {"alone", {unreadable}, {}, "Ups something went wrong | The link could not be created"},
        {"first of three", {unreadable, b, a}, {a, b}, twoMadeOneFailed},
        {"among three", {b, "file://" + unreadable, a}, {a, b}, twoMadeOneFailed},
        {"with fields of its own", {unreadable + "<|>inParent", a, b}, {a, b}, twoMadeOneFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifications->shown.clear();
        awaitTask(clipboard->setText("before"));
        // Never the window: the path was given.
        EXPECT_FALSE(finish(c.arguments));
        EXPECT_EQ(request.appMode, AppMode::createLink);
        QStringList linked;
        for (const UriResult& result : request.pathToUriList) linked << result.path;
        EXPECT_EQ(linked, c.links);
        EXPECT_TRUE(request.createdLinkText.isEmpty());
        EXPECT_EQ(notificationTexts(), QStringList{c.notification});
        EXPECT_FALSE(clipboard->text().contains(unreadable));
        if (c.links.isEmpty()) {
            EXPECT_EQ(clipboard->text(), "before");
        }
    }
    EXPECT_EQ(QString(logText()).count("[W] Cannot make a link of \"" + unreadable +
                                       "\": its name is not UTF-8 text, which a link needs"),
              4);
    EXPECT_THAT(logText().toStdString(), ::testing::Not(HasSubstr("Error during")));
    EXPECT_TRUE(historyStore->createdLinks().isEmpty());
}

TEST_F(ModeHandlingTest, OpenedLinksAreShownAndAnnounced)
{
    const QString file = makeFile("users/user2/d.txt");
    settings::setOpenFilesWith("openInExplorer");
    const QString link = awaitTask(link::createRemoteUri(file, false));
    EXPECT_FALSE(finish({link}));
    EXPECT_EQ(fileManager->shownItems, QStringList{file});

    // A link whose payload could not be read: no picker, no notification.
    EXPECT_FALSE(finish({link::httpsPrefix() + "?p=%%%"}));
    EXPECT_TRUE(picker->fileRequests().isEmpty());
    EXPECT_EQ(notificationTexts(), QStringList{"Success | Remote link opened"});
}

TEST_F(ModeHandlingTest, AnUnresolvedLinkLetsTheUserPick)
{
    const QString picked = makeFile("elsewhere/plan.txt");
    picker->queueAnswer(picked);
    settings::setOpenFilesWith("openInExplorer");
    EXPECT_FALSE(finish({link::buildLink({{"p", link::encodePayload("gdrive/Team/plan.txt")}})}));
    ASSERT_EQ(picker->fileRequests().size(), 1);
    EXPECT_EQ(historyStore->relinkedPaths().size(), 1);
    EXPECT_EQ(notificationTexts(), QStringList{"Success | Remote link opened"});
}

// What a run started from a terminal prints there comes from the outcome: what was copied or
// opened, nothing when nothing was.
TEST_F(ModeHandlingTest, TheOutcomeCarriesWhatTheTerminalIsTold)
{
    const QString a = makeFile("users/user2/a.txt");
    const QString b = makeFile("users/user2/b.txt");
    settings::setOpenFilesWith("openInExplorer");
    const QString link = awaitTask(link::createRemoteUri(a, false));
    const auto outcomeOf = [this](QStringList arguments) {
        parse(std::move(arguments));
        return awaitTask(app::finishRequest(request, session->notifications()));
    };

    RequestOutcome outcome = outcomeOf({a});
    EXPECT_EQ(outcome.appMode, AppMode::createLink);
    EXPECT_EQ(outcome.terminalText, clipboard->text());
    EXPECT_FALSE(outcome.showWindow);

    outcome = outcomeOf({a, b});
    EXPECT_EQ(outcome.terminalText, clipboard->text());
    EXPECT_EQ(outcome.terminalText->count('\n'), 1);

    outcome = outcomeOf({link});
    EXPECT_EQ(outcome.appMode, AppMode::resolveLinkSuccess);
    EXPECT_EQ(outcome.terminalText, a);

    // A link that names no file, and a request without work: nothing to say.
    outcome = outcomeOf({link::httpsPrefix() + "?p=%%%"});
    EXPECT_EQ(outcome.appMode, AppMode::resolveLinkFail);
    EXPECT_FALSE(outcome.terminalText.has_value());
    outcome = outcomeOf({});
    EXPECT_TRUE(outcome.showWindow);
    EXPECT_FALSE(outcome.terminalText.has_value());
}

TEST_F(ModeHandlingTest, TheWindowModeDiscoversTheDrives)
{
    setDrives({{"Dropbox", {root() + "/db"}}});
    EXPECT_TRUE(finish({}));
    EXPECT_TRUE(appState().windowShown);
    EXPECT_EQ(appState().cloudDrivePaths.keys(), QStringList{"Dropbox"});
    EXPECT_TRUE(notifications->shown.isEmpty());
}

// The window's real content, made by the core as the host has it made.
class ShellClickTest : public ModeHandlingTest {
protected:
    Core::Options sessionOptions() const override
    {
        Core::Options options = ModeHandlingTest::sessionOptions();
        options.windowContent = [this](Core& core) { return new ui::MainWindowContent(core, *store); };
        return options;
    }
    void TearDown() override
    {
        // The window goes before the store its screens show.
        windows.setContent(nullptr);
        ModeHandlingTest::TearDown();
    }
    ui::Root* shell() const
    {
        auto* content = dynamic_cast<ui::MainWindowContent*>(windows.content());
        return content ? content->root() : nullptr;
    }
    platform::testing::RecordingWindowManager windows;
};

TEST_F(ShellClickTest, ABlockedExtensionClickThatLaunchedTheRunOpensTheSettingsOnce)
{
    notifications->launch.launchedByClick = true;
    notifications->launch.payload = QString(orvelle::notifications::kNavigateSettingsPayload);
    session->startUserInterface();
    session->frameWindow(windows);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->selectedIndex(), ui::kSettingsIndex);
    EXPECT_NE(qobject_cast<ui::SettingsScreen*>(shell()->screen()), nullptr);
    EXPECT_EQ(appState().appAction, AppAction::none);

    // The user's later choice stands through a click without a page of its own, and the window
    // is not framed twice.
    shell()->select(ui::kRelinkedPathsIndex);
    notifications->clickWithPayload(std::nullopt);
    session->frameWindow(windows);
    EXPECT_EQ(shell()->selectedIndex(), ui::kRelinkedPathsIndex);
    EXPECT_EQ(windows.steps, QStringList{"setContent"});
}

// A click reaches a window that is open already, where the user has moved to another page.
TEST_F(ShellClickTest, OnlyTheSettingsAndCreatedLinksPayloadsMoveTheOpenWindow)
{
    session->startUserInterface();
    session->frameWindow(windows);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->selectedIndex(), ui::kCreatedLinksIndex);

    const struct {
        std::optional<QString> payload;
        int shown;
    } cases[] = {
        {std::nullopt, ui::kAboutIndex},
        {QString("something else"), ui::kAboutIndex},
        {QString(orvelle::notifications::kNavigateSettingsPayload), ui::kSettingsIndex},
        {QString(orvelle::notifications::kNavigateCreatedLinksPayload), ui::kCreatedLinksIndex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.value_or("no payload").toStdString());
        shell()->select(ui::kAboutIndex);
        notifications->clickWithPayload(c.payload);
        EXPECT_EQ(shell()->selectedIndex(), c.shown);
        EXPECT_EQ(shell()->entry(c.shown)->isChecked(), true);
        // Nothing is left waiting for a later build.
        EXPECT_EQ(appState().appAction, AppAction::none);
    }
    EXPECT_THAT(logText().toStdString(), HasSubstr("The window shows the last created links for a notification click"));
}

TEST_F(ShellClickTest, AClickThatCameBeforeTheWindowIsServedOnceTheWindowIsFramed)
{
    notifications->launch.launchedByClick = true;
    notifications->launch.payload = QString(orvelle::notifications::kNavigateCreatedLinksPayload);
    session->startUserInterface();
    EXPECT_EQ(appState().appAction, AppAction::navigateCreatedLinks);
    // A later click before the window replaces it: the window opens where the last one asked.
    notifications->clickWithPayload(QString(orvelle::notifications::kNavigateSettingsPayload));
    EXPECT_EQ(appState().appAction, AppAction::navigateSettings);

    session->frameWindow(windows);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->selectedIndex(), ui::kSettingsIndex);
    EXPECT_EQ(appState().appAction, AppAction::none);
    EXPECT_THAT(logText().toStdString(), HasSubstr("The window shows the settings for a notification click"));
}

// What the user is typing into a dialog of the page survives a click: the page switches once the
// dialog is closed.
TEST_F(ShellClickTest, AClickWhileADialogOfThePageIsOpenSwitchesOnceItIsClosed)
{
    session->startUserInterface();
    session->frameWindow(windows);
    shell()->select(ui::kSettingsIndex);
    auto* settingsPage = qobject_cast<ui::SettingsScreen*>(shell()->screen());
    ASSERT_NE(settingsPage, nullptr);
    ASSERT_NE(settingsPage->extensionList(), nullptr);
    const QPointer<ui::AddFileExtensionDialog> dialog = settingsPage->extensionList()->openAddDialog();
    const QPointer<QWidget> page = settingsPage;

    notifications->clickWithPayload(QString(orvelle::notifications::kNavigateCreatedLinksPayload));
    QCoreApplication::processEvents();
    EXPECT_EQ(shell()->screen(), page.data());
    ASSERT_FALSE(dialog.isNull());

    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }));
    EXPECT_NE(qobject_cast<ui::CreatedLinkScreen*>(shell()->screen()), nullptr);
    EXPECT_TRUE(shell()->entry(ui::kCreatedLinksIndex)->isChecked());
}

TEST(RequestQueueTest, UnitsRunOneAfterAnotherAndHoldingDefersThem)
{
    requests::RequestQueue queue;
    QStringList order;
    auto unit = [&order](QString name) {
        return [&order, name]() -> QCoro::Task<> {
            order << name + " start";
            co_await platform::sleepFor(std::chrono::milliseconds(5));
            order << name + " end";
        };
    };
    queue.hold();
    queue.enqueue("a", unit("a"));
    queue.enqueue("b", unit("b"));
    EXPECT_TRUE(order.isEmpty());
    EXPECT_FALSE(queue.idle());
    queue.release();
    awaitTask(queue.drained());
    EXPECT_EQ(order, (QStringList{"a start", "a end", "b start", "b end"}));
    EXPECT_TRUE(queue.idle());
}

// The core's end of the hand-over: the start files once, then each later hand-over as a request
// of its own.
class HandOverTest : public ModeHandlingTest {
protected:
    void SetUp() override
    {
        ModeHandlingTest::SetUp();
        platform::ServiceRegistry::instance().set<platform::HandOver>(host);
        platform::ServiceRegistry::instance().set<platform::AppLinks>(links);
    }
    // As start-up asks, with the links of our scheme registered at the time.
    QStringList startFiles() { return awaitTask(session->handOvers().startFiles(*host, registeredLinks(), false)); }
    void followLinks() { session->handOvers().followLinks(registeredLinks()); }
    static platform::AppLinks* registeredLinks()
    {
        return platform::ServiceRegistry::instance().find<platform::AppLinks>().get();
    }
    std::shared_ptr<platform::HandOver> host = std::make_shared<platform::HandOver>();
    std::shared_ptr<platform::testing::FakeAppLinks> links = std::make_shared<platform::testing::FakeAppLinks>();
};

TEST_F(HandOverTest, WhatIsDroppedOntoTheWindowIsHandedOverLikeWhatTheSystemHandsOver)
{
    const QString file = makeFile("users/user2/dropped.txt");
    // The window's run follows the hand-overs from its start-up on.
    startFiles();
    ui::MainWindowContent window(*session, *store);
    const auto drop = [this, &window](QMimeData& data) {
        // As the toolkit delivers a drop: the window takes the drag first, then what is dropped.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
        EXPECT_TRUE(event.isAccepted());
        awaitTask(session->requests().drained());
    };

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    drop(files);
    ASSERT_EQ(historyStore->createdLinks().size(), 1);
    EXPECT_EQ(historyStore->createdLinks()[0].srcPath, file);
    const QString link = clipboard->text();
    EXPECT_TRUE(link.startsWith(link::httpsPrefix()));

    // The link dropped back opens the file, as a click on it would.
    QMimeData links;
    links.setText(link);
    drop(links);
    ASSERT_EQ(historyStore->openedLinks().size(), 1);
    EXPECT_EQ(historyStore->openedLinks()[0].dstPath, file);
    EXPECT_EQ(notificationTexts().size(), 2);
}

TEST_F(HandOverTest, TheStartFilesAreTheOpeningLinkElseTheHostsLastHandOver)
{
    const QString link = link::httpsPrefix() + "?p=L3RtcA%3D%3D";
    const struct {
        const char* name;
        std::optional<QString> initialLink;
        QList<QStringList> handedOver;
        QStringList startFiles;
    } cases[] = {
        {"opened with nothing", std::nullopt, {}, {}},
        {"opened with two documents", std::nullopt, {{"/b.txt", "/a.txt"}}, {"/b.txt", "/a.txt"}},
        {"a second hand-over replaces the first", std::nullopt, {{"/a.txt"}, {"/c.txt"}, {}}, {"/c.txt"}},
        {"opened by a link of our scheme", link, {{"/a.txt"}}, {link}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_shared<platform::HandOver>();
        platform::ServiceRegistry::instance().set<platform::HandOver>(host);
        links->initial = c.initialLink;
        for (const QStringList& files : c.handedOver) host->handOver(files);
        EXPECT_EQ(startFiles(), c.startFiles);
    }
}

TEST_F(HandOverTest, LaterHandOversAreRequestsOfTheirOwnAndTheStartBatchIsHandledOnce)
{
    const QString a = makeFile("users/user2/a.txt");
    const QString b = makeFile("users/user2/b.txt");
    const QString linkA = awaitTask(link::createRemoteUri(a, false));
    const QString linkB = awaitTask(link::createRemoteUri(b, false));
    host->handOver({a});
    session->requests().hold();
    ASSERT_EQ(startFiles(), QStringList{a});

    host->handOver({a});  // the start batch once more: start-up handles it
    host->handOver({b});
    host->handOver({});  // nothing handed over is no request
    host->handOver({a});  // after another batch it is a request again
    session->requests().release();
    awaitTask(session->requests().drained());
    EXPECT_EQ(clipboard->history(), (QStringList{linkB, linkA}));

    // A link of our scheme is followed only once the window shows, and then is a request too.
    links->deliver(linkB);
    EXPECT_TRUE(session->requests().idle());
    followLinks();
    links->deliver(linkB);
    awaitTask(session->requests().drained());
    ASSERT_EQ(historyStore->openedLinks().size(), 1);
    EXPECT_EQ(historyStore->openedLinks()[0].dstPath, b);
}

TEST_F(HandOverTest, AnOpeningLinkLeavesTheHostsFilesToBeHandledWhenHandedOverAgain)
{
    const QString a = makeFile("users/user2/a.txt");
    const QString linkA = awaitTask(link::createRemoteUri(a, false));
    links->initial = link::httpsPrefix() + "?p=L3RtcA%3D%3D";
    host->handOver({a});
    session->requests().hold();
    ASSERT_EQ(startFiles(), QStringList{*links->initial});
    host->handOver({a});
    session->requests().release();
    awaitTask(session->requests().drained());
    EXPECT_EQ(clipboard->history(), QStringList{linkA});
}

// On a Mac the links come through Qt, as the system delivers them to the running application.
TEST_F(HandOverTest, TheMacsLinksOpenTheRunOnceAndLaterOnesAreRequestsOfTheirOwnButNeverPaths)
{
    const QString a = makeFile("users/user2/a.txt");
    const QString b = makeFile("users/user2/b.txt");
    const QString c = makeFile("users/user2/c.txt");
    // As the web link page hands them over: our scheme, not the https form.
    const auto schemeLink = [](const QString& file) {
        const QString link = awaitTask(link::createRemoteUri(file, false));
        return "orvelle://link/" + link.mid(link::httpsPrefix().size());
    };
    const QString linkA = schemeLink(a);
    const QString linkB = schemeLink(b);
    const QString linkC = schemeLink(c);
    settings::setOpenFilesWith("openInExplorer");
    auto macLinks = std::make_shared<platform::QtAppLinks>(QString::fromUtf8(build::kLinkHost));
    platform::ServiceRegistry::instance().set<platform::AppLinks>(macLinks);
    const auto deliver = [](const QString& url) {
        QFileOpenEvent event{QUrl(url)};
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    };

    deliver(linkA);
    EXPECT_EQ(startFiles(), QStringList{linkA});
    // Before the window shows, nothing follows the links yet; a document is the host's to hand over.
    deliver(linkB);
    deliver("file://" + a);
    EXPECT_TRUE(session->requests().idle());
    followLinks();
    QCoreApplication::sendPostedEvents(macLinks.get(), QEvent::MetaCall);
    deliver(linkC);
    awaitTask(session->requests().drained());

    EXPECT_EQ(fileManager->shownItems, (QStringList{b, c}));
    EXPECT_TRUE(historyStore->createdLinks().isEmpty()) << "no link was taken for a path";
    EXPECT_TRUE(clipboard->history().isEmpty());
}

// Nothing one session kept reaches the next: a held queue with work waiting, the hand-overs it
// followed and the cloud drives found.
TEST_F(HandOverTest, ANewSessionStartsFromNothing)
{
    const QString file = makeFile("users/user2/a.txt");
    bool ran = false;
    session->requests().hold();
    session->requests().enqueue("showAppWindow", [&ran]() -> QCoro::Task<> {
        ran = true;
        co_return;
    });
    startFiles();
    host->handOver({file});
    followLinks();
    ASSERT_FALSE(session->requests().idle());
    setDrives({{"Dropbox", {makeFolder("db")}}});
    ASSERT_FALSE(awaitTask(cloud_drive::getCloudDrivePaths()).isEmpty());

    restartSession({});

    ASSERT_TRUE(session->requests().idle());
    // The new session has not asked for its start files yet: hand-overs and links are not its own.
    host->handOver({file});
    links->deliver(link::httpsPrefix() + "?p=L3RtcA%3D%3D");
    EXPECT_TRUE(session->requests().idle());
    session->requests().enqueue("showAppWindow", []() -> QCoro::Task<> { co_return; });
    awaitTask(session->requests().drained());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(awaitTask(cloud_drive::getCloudDrivePaths()).isEmpty());
    EXPECT_TRUE(clipboard->history().isEmpty());
}

using FakeWindow = platform::testing::RecordingWindowManager;

// Failures where nobody awaits the work: the window-ready step, the watchdog and the request
// queue; and the notification service's start, after which the run goes on. What reporting is
// handed is recorded; the next report can be made to fail.
class UnawaitedFailureTest : public testing::LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        appState().channel = QStringLiteral("RELEASE");
        auto& registry = platform::ServiceRegistry::instance();
        // The host holds no files.
        registry.set<platform::HandOver>(std::make_shared<platform::HandOver>());
        registry.set<platform::WindowManager>(window);
    }

    // A run's watchdog fires only in the test that asks for it; no cloud drive is looked for.
    Core::Options sessionOptions() const override
    {
        Core::Options options;
        options.watchdogDuration = std::chrono::hours(24);
        options.cloudDrivePaths = CloudDrivePathMap();
        options.reporting.observeCaptures = [this](const reporting::ExceptionRecord& record) {
            reported << record.value;
            if (std::exchange(failNextReport, false))
                throw std::runtime_error("the report could not be written");
        };
        return options;
    }

    // Runs the event loop as the host does, until the core ends the process, and answers the
    // exit status; a run that nothing ends is stopped after a generous bound with -1.
    static int eventLoopUntilProcessEnds()
    {
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        bound.start(std::chrono::seconds(20));
        return QCoreApplication::exec();
    }

    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    // Filled and armed through the session's reporting.
    mutable QStringList reported;
    mutable bool failNextReport = false;
};

TEST_F(UnawaitedFailureTest, AFailingWindowReadyStepIsLoggedReportedAndEndsTheProcess)
{
    const QString file = makeFile("users/user2/a.txt");
    window->failingStep = "close";
    StartUp startUp;
    QCoro::Task<> started = session->run({file}, startUp);
    EXPECT_EQ(eventLoopUntilProcessEnds(), 0);
    awaitTask(std::move(started));

    EXPECT_TRUE(session->isProcessEnding());
    ASSERT_EQ(historyStore->createdLinks().size(), 1);
    EXPECT_EQ(clipboard->text(), historyStore->createdLinks()[0].createdLink);
    EXPECT_EQ(window->steps, QStringList{"close"});
    EXPECT_THAT(logText().toStdString(),
                HasSubstr("[E] Error during windowReady with the window is gone\nstackTrace: "));
    EXPECT_EQ(reported, QStringList{"the window is gone"});
}

TEST_F(UnawaitedFailureTest, ANotificationServiceThatCannotStartIsLoggedReportedAndTheRunGoesOn)
{
    const QString file = makeFile("users/user2/a.txt");
    notifications->failInitialize = true;
    StartUp startUp;
    QCoro::Task<> started = session->run({file}, startUp);
    EXPECT_EQ(eventLoopUntilProcessEnds(), 0);
    awaitTask(std::move(started));

    ASSERT_EQ(historyStore->createdLinks().size(), 1);
    EXPECT_EQ(clipboard->text(), historyStore->createdLinks()[0].createdLink);
    EXPECT_EQ(window->steps, QStringList{"close"});
    EXPECT_THAT(logText().toStdString(),
                HasSubstr("[E] Error during initToasts with the notification service refused to start\nstackTrace: "));
    EXPECT_EQ(reported, QStringList{"the notification service refused to start"});
}

// An open window of this session that keeps a run waiting for its answer until the test lets it
// answer: it then takes the request.
class SilentOpenWindow : public platform::SingleWindow {
public:
    QCoro::Task<bool> handToOpenWindow() override
    {
        co_await Answer{this};
        co_return true;
    }
    bool asked() const { return static_cast<bool>(waiting_); }
    void answer() { std::exchange(waiting_, {}).resume(); }

private:
    struct Answer {
        SilentOpenWindow* window;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { window->waiting_ = handle; }
        void await_resume() const {}
    };
    std::coroutine_handle<> waiting_;
};

TEST_F(UnawaitedFailureTest, AFailingWatchdogStepIsLoggedReportedAndStillEndsTheProcess)
{
    // A run whose window never comes, and whose watchdog cannot get its own report out.
    auto openWindow = std::make_shared<SilentOpenWindow>();
    platform::ServiceRegistry::instance().set<platform::SingleWindow>(openWindow);
    failNextReport = true;
    Core::Options options = sessionOptions();
    options.watchdogDuration = std::chrono::milliseconds(0);
    restartSession(options);
    appState().channel = QStringLiteral("RELEASE");
    StartUp startUp;
    QCoro::Task<> started = session->run({}, startUp);
    EXPECT_EQ(eventLoopUntilProcessEnds(), 0);
    awaitTask(std::move(started));
    // Where the watchdog caught the start-up decides whether it got as far as the window-ready
    // step. If it did, the step started on the loop's turn before this one and waits for the open
    // window, whose answer lets it end.
    bool turned = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&turned] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&turned] { return turned; }));
    if (openWindow->asked()) {
        openWindow->answer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->steps.contains("close"); }));
    }

    EXPECT_TRUE(session->isProcessEnding());
    const std::string log = logText().toStdString();
    EXPECT_THAT(log, HasSubstr("[E] App not responding after 40 seconds, exiting\n"));
    EXPECT_THAT(log, HasSubstr("[E] Error during watchdog with the report could not be written\nstackTrace: "));
    EXPECT_EQ(reported,
              (QStringList{"App not responding after 40 seconds, exiting", "the report could not be written"}));
}

TEST_F(UnawaitedFailureTest, AFailingHandOverIsLoggedReportedAndTheQueueGoesOn)
{
    QStringList handled;
    session->requests().hold();
    session->requests().enqueue("showAppWindow", [&handled]() -> QCoro::Task<> {
        handled << "first";
        co_await platform::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("the batch names no file");
    });
    session->requests().enqueue("showAppWindow", [&handled]() -> QCoro::Task<> {
        handled << "second";
        co_return;
    });
    session->requests().release();
    awaitTask(session->requests().drained());

    EXPECT_EQ(handled, (QStringList{"first", "second"}));
    EXPECT_TRUE(session->requests().idle());
    EXPECT_THAT(logText().toStdString(),
                HasSubstr("[E] Error during showAppWindow with the batch names no file\nstackTrace: "));
    EXPECT_EQ(reported, QStringList{"the batch names no file"});
}

}  // namespace
}  // namespace orvelle
