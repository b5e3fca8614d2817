#include "orvelle_process.h"
#include "file_modes.h"
#include "orvelle/build_settings.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"
#include "fakes/fake_file_chooser_portal.h"
#include "fakes/fake_path_service.h"
#include "qt_printers.h"
#include "core/storage/history_store.h"
#include "wait_for.h"
#include "x11_windows.h"

#include <QUrl>

#include <fcntl.h>

#include <gmock/gmock.h>

namespace orvelle::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const QString kPayloadArgument = QStringLiteral("--notification-payload=action=navigateSettings");

class OrvelleRunTest : public OrvelleProcessTest {
protected:
    void TearDown() override
    {
        platform::ServiceRegistry::instance().clear();
        OrvelleProcessTest::TearDown();
    }

    // Reads the runs' history database as the application does.
    template <typename Read>
    QStringList fromHistory(Read read)
    {
        auto& registry = platform::ServiceRegistry::instance();
        registry.set<platform::PathService>(std::make_shared<RunPaths>(home(), supportFolder()));
        registry.set<platform::PlatformProfile>(
            std::make_shared<platform::PlatformProfile>(platform::PlatformProfile::current()));
        const std::unique_ptr<HistoryStore> store = testing::awaitTask(HistoryStore::create());
        return read(*store);
    }

    QStringList createdLinks()
    {
        return fromHistory([](HistoryStore& store) {
            QStringList links;
            for (const CreatedLink& link : store.createdLinks()) links << link.createdLink.value_or(QString());
            return links;
        });
    }

    // "src -> dst" per remembered replacement.
    QStringList relinkedPaths()
    {
        return fromHistory([](HistoryStore& store) {
            QStringList pairs;
            for (const RelinkedPath& path : store.relinkedPaths())
                pairs << path.src.value_or(QString()) + QStringLiteral(" -> ") + path.dst.value_or(QString());
            return pairs;
        });
    }

    // Makes the link of `path` with a run of its own and takes its notification down.
    QString linkMadeByARun(const QString& path)
    {
        const OrvelleRun run = runOrvelle({path});
        expectCleanExit(run);
        const QStringList links = createdLinks();
        EXPECT_EQ(links.size(), 1);
        takeDownNotifications();
        return links.value(0);
    }

    static QString fileUri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

    // A link made by a run to Documents/Projects/plan.txt, whose file then moved to
    // Documents/Archive/plan.txt.
    struct MovedFile {
        QString link;
        QString moved;
    };
    MovedFile linkToAMovedFile()
    {
        const QString original = makeFile(QStringLiteral("Documents/Projects/plan.txt"));
        MovedFile file{linkMadeByARun(original), QString()};
        EXPECT_FALSE(file.link.isEmpty());
        EXPECT_TRUE(QFile::remove(original));
        file.moved = makeFile(QStringLiteral("Documents/Archive/plan.txt"));
        return file;
    }
};

TEST_F(OrvelleRunTest, OnePathMakesOneLinkNotifiesAndEnds)
{
    const QString file = makeFile(QStringLiteral("Documents/Q3 report.txt"));
    const OrvelleRun run = runOrvelle({file});
    expectCleanExit(run);

    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Web link created | Link copied to clipboard")));
    EXPECT_EQ(notifications->notifications.constFirst().appName, QStringLiteral("Orvelle"));
    const QStringList links = createdLinks();
    ASSERT_EQ(links.size(), 1);
    EXPECT_THAT(links.first().toStdString(), StartsWith("https://orvelle.app/link?p="));
    EXPECT_THAT(logText(), Not(HasSubstr("Error during")));
    // A headless run never shows its window and asks nothing of the file manager.
    EXPECT_THAT(fileManager->calls, IsEmpty());
}

// The history, the log and the settings tell which files the user shared and opened.
TEST_F(OrvelleRunTest, WhatARunKeepsIsReadableByItsUserAlone)
{
    // Runs take the umask of this process, a permissive one as on most desktops.
    const testing::ScopedUmask permissive(022);
    const QString file = makeFile(QStringLiteral("Documents/plan.txt"));
    const QString settingsFolder = home() + QStringLiteral("/.config/Orvelle");  // made 0755 before the first run
    const auto keptFolders = [&] {
        QStringList folders{supportFolder(), settingsFolder};
        QDirIterator it(supportFolder(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) folders << it.next();
        return folders;
    };
    const auto keptFiles = [&] {
        QStringList files{settingsFolder + QStringLiteral("/Orvelle.conf")};
        QDirIterator it(supportFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        return files;
    };
    const auto expectPrivate = [&] {
        const QStringList files = keptFiles();
        EXPECT_TRUE(files.contains(supportFolder() + QStringLiteral("/log/log_0.log")));
        EXPECT_TRUE(files.contains(supportFolder() + QStringLiteral("/database/orvelle.db")));
        for (const QString& path : keptFolders()) EXPECT_EQ(testing::modeOf(path), 0700) << path.toStdString();
        for (const QString& path : files) EXPECT_EQ(testing::modeOf(path), 0600) << path.toStdString();
    };

    expectCleanExit(runOrvelle({file}));
    expectPrivate();
    takeDownNotifications();

    // As an earlier version left them: open to everyone. The next run closes them again.
    for (const QString& path : keptFolders()) ASSERT_TRUE(testing::setMode(path, 0755));
    for (const QString& path : keptFiles()) ASSERT_TRUE(testing::setMode(path, 0644));
    expectCleanExit(runOrvelle({file}));
    expectPrivate();
}

TEST_F(OrvelleRunTest, AnUnreachableDisplayDoesNotStopTheWork)
{
    environmentOverrides.insert(QStringLiteral("DISPLAY"), QStringLiteral(":987"));
    const QString file = makeFile(QStringLiteral("Documents/plan.txt"));
    expectCleanExit(runOrvelle({file}));
    // The link is made and kept; no clipboard helper reaches that display, and the notification
    // does not pretend otherwise.
    ASSERT_EQ(notifications->notifications.size(), 1);
    EXPECT_EQ(notifications->notifications.constFirst().summary, QStringLiteral("Web link not copied"));
    EXPECT_EQ(createdLinks().size(), 1);

    // The window cannot be shown anywhere: the run says so and ends instead of waiting unseen.
    expectCleanExit(runOrvelle({}));
    EXPECT_THAT(logText(), HasSubstr("[E] No display to show the window on, exiting"));
}

TEST_F(OrvelleRunTest, AHeadlessRunStartedByALauncherTellsItThatItsStartIsOver)
{
    writeSettings("openFilesWith=openInExplorer\n");
    const QString file = makeFile(QStringLiteral("Projects/feedback.txt"));
    const QString link = linkMadeByARun(file);
    ASSERT_FALSE(link.isEmpty());
    StartupMessages launcher;
    ASSERT_TRUE(launcher.isListening());

    struct Case {
        const char* name;
        QStringList arguments;
        QString startupId;  // empty: started without one, from a terminal or a file manager
    };
    const Case cases[] = {
        {"a file, from the menu", {file}, QStringLiteral("e2e-menu/1-42_TIME0")},
        {"a link clicked in a browser", {link}, QStringLiteral(R"(browser "quoted" \ id_TIME7)")},
        {"a file, without a startup id", {file}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = launcher.removedIds().size();
        environmentOverrides.insert(QStringLiteral("DESKTOP_STARTUP_ID"), c.startupId);
        expectCleanExit(runOrvelle(c.arguments));
        takeDownNotifications();
        const QStringList expected = c.startupId.isEmpty() ? QStringList() : QStringList{c.startupId};
        if (!expected.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.removedIds().size() > before; }, kWaitMs));
        }
        EXPECT_EQ(launcher.removedIds().mid(before), expected);
    }
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(file)));
}

// A headless run is a Qt Core program: it loads nothing of Qt's GUI, no platform plug-in, no
// font and no Qt D-Bus, neither to make a link nor to open one and reveal it. The loader's own
// account of the files it maps says so, for the run's own process.
TEST_F(OrvelleRunTest, AHeadlessRunLoadsNoGuiLibraryPlatformPluginFontOrQtDBus)
{
    writeSettings("openFilesWith=openInExplorer\n");
    const QString file = makeFile(QStringLiteral("Documents/plan.txt"));
    const QString link = linkMadeByARun(file);
    ASSERT_FALSE(link.isEmpty());
    environmentOverrides.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    for (const QString& argument : {file, link}) {
        SCOPED_TRACE(argument.toStdString());
        auto process = start({argument});
        const QString pid = QString::number(process->processId());
        const OrvelleRun run = finish(*process);
        expectCleanExit(run);
        QStringList loaded;
        for (const QString& line : run.output.split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(pid + QLatin1Char(':')) && trimmed.contains(QLatin1String("file=")))
                loaded << trimmed.section(QLatin1String("file="), 1).section(QLatin1Char(' '), 0, 0);
        }
        const QString files = loaded.join(QLatin1Char(' '));
        // What the check reads is there: the core's own libraries.
        ASSERT_THAT(files.toStdString(), HasSubstr("libQt6Core.so"));
        ASSERT_THAT(files.toStdString(), HasSubstr("libOrvelleApp.so"));
        // None of Qt's GUI, nor the window's plug-in or its rendezvous ("libOrvelleWindow" names both),
        // nor the plug-ins of a run that ends a launcher's busy cursor or sends a report.
        for (const char* gui : {"libQt6Gui", "libQt6Widgets", "libOrvelleWindow", "libOrvelleStartupFeedback",
                                "libOrvelleHttpTransport", "libqxcb", "libqwayland", "libfontconfig", "libfreetype"})
            EXPECT_THAT(files.toStdString(), Not(HasSubstr(gui)));
        // Nor Qt D-Bus: the keeper notifies, and the file manager is asked through libdbus.
        for (const char* bus : {"libQt6DBus", "libOrvelleBusPlatform"})
            EXPECT_THAT(files.toStdString(), Not(HasSubstr(bus)));
    }
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Web link created | Link copied to clipboard"),
                                               QStringLiteral("Success | Remote link opened")));
}

// Where the link cannot reach the clipboard, a run from a terminal says why there; the link is
// still printed and kept in the history, and the notification says that it was not copied
// instead of announcing a copy. A click on it opens Orvelle on the last created links.
TEST_F(OrvelleRunTest, ALinkThatCannotReachTheClipboardIsPrintedKeptAndNotAnnouncedAsCopied)
{
    struct Case {
        const char* name;
        QStringList removed;
        QString path;  // the search path the run gets; empty keeps the test's
        const char* said;
    };
    const Case cases[] = {
        {"no display server", {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")}, QString(),
         "no display server"},
        {"no helper", {QStringLiteral("WAYLAND_DISPLAY")}, QStringLiteral("/nonexistent"), "xclip"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environmentRemovals = c.removed;
        environmentOverrides.remove(QStringLiteral("PATH"));
        if (!c.path.isEmpty())
            environmentOverrides.insert(QStringLiteral("PATH"), c.path);
        const QString file = makeFile(QStringLiteral("Documents/plan %1.txt").arg(++made));
        PseudoTerminal terminal;
        ASSERT_TRUE(terminal.isOpen());
        auto process = startOnTerminal({file}, terminal);
        terminal.closeChildEnd();
        expectCleanExit(finish(*process));
        const std::string said = terminal.read().toStdString();
        EXPECT_THAT(said, HasSubstr("orvelle: The text was not put on the clipboard"));
        EXPECT_THAT(said, HasSubstr(c.said));
        const QStringList links = createdLinks();
        ASSERT_EQ(links.size(), made);
        EXPECT_THAT(said, HasSubstr(links.first().toStdString()));
        EXPECT_THAT(logText(), HasSubstr("[W] The text was not put on the clipboard"));
    }
    const QString notCopied = QStringLiteral(
        "Web link not copied | Link created but not copied to clipboard. Click to copy it from the last created "
        "links in Orvelle");
    EXPECT_THAT(titlesAndBodies(), ElementsAre(notCopied, notCopied));

    // The run without a helper still had a display: the window its click starts can show.
    const std::optional<qint64> started = runStartedByClick(
        notifications->notifications.constLast(), QStringLiteral("--notification-payload=action=navigateCreatedLinks"));
    ASSERT_TRUE(started);
    X11Display display;
    ASSERT_TRUE(display.isOpen());
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(windows = display.visibleWindowsOf(*started)).empty(); }, kWaitMs));
    const std::string shown = "The window shows the last created links for a notification click";
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().find(shown) != std::string::npos; }, kWaitMs)) << logText();
    display.requestClose(windows.front());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isAlive(*started); }, kWaitMs));
}

TEST_F(OrvelleRunTest, ThreePathsWithOneMissingCopyTwoLinksAndCountTheFailure)
{
    const QString a = makeFile(QStringLiteral("a.txt"));
    const QString c = makeFile(QStringLiteral("c.txt"));
    const OrvelleRun run = runOrvelle({c, home() + QStringLiteral("/missing.txt"), a});
    expectCleanExit(run);

    EXPECT_THAT(titlesAndBodies(),
                ElementsAre(QStringLiteral("Web links created | 2 Links copied to clipboard. 1 Link(s) failed.")));
    // Several links at once are not kept in the history.
    EXPECT_THAT(createdLinks(), IsEmpty());
}

TEST_F(OrvelleRunTest, TheLanguageSettingChangesTheNotification)
{
    writeSettings("localeLanguage=es\n");
    const OrvelleRun run = runOrvelle({makeFile(QStringLiteral("nota.txt"))});
    expectCleanExit(run);
    EXPECT_THAT(titlesAndBodies(),
                ElementsAre(QStringLiteral("Enlace web creado | Enlace copiado en el portapapeles")));
}

TEST_F(OrvelleRunTest, ALinkThatResolvesIsShownInTheFileManager)
{
    writeSettings("openFilesWith=openInExplorer\n");
    const QString file = makeFile(QStringLiteral("Projects/plan #2.txt"));
    const QString link = linkMadeByARun(file);
    ASSERT_FALSE(link.isEmpty());

    const OrvelleRun run = runOrvelle({link});
    expectCleanExit(run);
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(file)));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Success | Remote link opened")));
}

// What a user does at a picker: types the path into it and presses Enter, with real key
// events on the test display (xdotool speaks XTEST to the X server).
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class RealPickerTest : public OrvelleRunTest {
protected:
    // Runs orvelle with a link whose target has moved, answers the picker it shows with `answer`
    // and waits for the end of the run.
    OrvelleRun relinkThroughThePicker(const QString& link, const QString& answer)
    {
        X11Display display;
        EXPECT_TRUE(display.isOpen());
        auto process = start({link});
        std::vector<xcb_window_t> windows;
        const bool shown = QTest::qWaitFor(
            [&] { return !(windows = display.visibleWindowsOf(process->processId())).empty(); }, kWaitMs);
        EXPECT_TRUE(shown) << "no picker appeared";
        if (!shown)
            return finish(*process);
        const QString picker = QString::number(windows.front());
        EXPECT_TRUE(xdotool({QStringLiteral("windowfocus"), picker}));
        EXPECT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), answer}));
        // The first Enter may only close the completion list that typing opened.
        for (int press = 0; press < 3 && !display.visibleWindowsOf(process->processId()).empty(); ++press) {
            EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
            (void)QTest::qWaitFor([&] { return display.visibleWindowsOf(process->processId()).empty(); }, 2000);
        }
        return finish(*process);
    }
};

TEST_F(RealPickerTest, AMovedFileIsPickedOpenedRememberedAndNotified)
{
    writeSettings("openFilesWith=openInExplorer\n");
    const auto [link, moved] = linkToAMovedFile();

    const OrvelleRun run = relinkThroughThePicker(link, moved);
    expectCleanExit(run);
    // No portal answers here: the headless run started over as one with a window for Qt's picker.
    EXPECT_THAT(logText(), HasSubstr("[I] This request needs a window; starting over as a run that shows one"));
    EXPECT_THAT(logText(), HasSubstr("[I] openRemoteUri result: true"));
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(moved)));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Success | Remote link opened")));
    EXPECT_THAT(relinkedPaths(), ElementsAre(home() + QStringLiteral("/Documents/Projects -> ") + home() +
                                             QStringLiteral("/Documents/Archive")));
}

TEST_F(RealPickerTest, AMovedFolderIsPickedOpenedRememberedAndNotified)
{
    const QString original = home() + QStringLiteral("/Documents/Team Folder");
    ASSERT_TRUE(QDir().mkpath(original));
    const QString link = linkMadeByARun(original);
    ASSERT_FALSE(link.isEmpty());
    const QString moved = home() + QStringLiteral("/Documents/Moved Team");
    ASSERT_TRUE(QDir().rename(original, moved));

    const OrvelleRun run = relinkThroughThePicker(link, moved);
    expectCleanExit(run);
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowFolders ") + fileUri(moved)));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Success | Remote link opened")));
    EXPECT_THAT(relinkedPaths(), ElementsAre(original + QStringLiteral(" -> ") + moved));
}

// Where the desktop has a portal, the moved file is picked in the desktop's own dialog, which the
// portal shows; the run's own picker (above) only where none answers.
TEST_F(OrvelleRunTest, WhereAPortalAnswersTheMovedFileIsPickedInTheDesktopsDialog)
{
    testing::FakeFileChooserPortal portal(connectToSessionBus(QStringLiteral("portal")));
    ASSERT_TRUE(portal.start());
    writeSettings("openFilesWith=openInExplorer\n");
    const auto [link, moved] = linkToAMovedFile();
    portal.uris = {QUrl::fromLocalFile(moved).toString()};

    const OrvelleRun run = runOrvelle({link});
    expectCleanExit(run);
    ASSERT_EQ(portal.calls.size(), 1);
    EXPECT_FALSE(portal.calls.front().title.isEmpty());
    EXPECT_FALSE(portal.calls.front().options.value(QStringLiteral("directory")).toBool());
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(moved)));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Success | Remote link opened")));
    EXPECT_THAT(relinkedPaths(), ElementsAre(home() + QStringLiteral("/Documents/Projects -> ") + home() +
                                             QStringLiteral("/Documents/Archive")));
}

// Without a portal and without any display server there is no picker to show: the run does not
// start over for one, says why, and ends with the failed opening announced instead of waiting.
TEST_F(OrvelleRunTest, WithoutAPortalOrADisplayAMovedFileEndsTheRunWithAFailureNotice)
{
    const auto [link, moved] = linkToAMovedFile();
    environmentRemovals = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")};
    expectCleanExit(runOrvelle({link}));
    EXPECT_THAT(logText(), HasSubstr("[E] Could not start over with a window: there is no display to show a window on"));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Ups something went wrong | Failed to open remote link")));
    EXPECT_THAT(relinkedPaths(), IsEmpty());
    EXPECT_THAT(fileManager->calls, IsEmpty());
}

TEST_F(OrvelleRunTest, ABlockedExtensionIsOnlyRevealedAndItsNotificationClickOpensOrvelle)
{
    const QString script = makeFile(QStringLiteral("tools/setup.sh"), "#!/bin/sh\ntouch ran\n");
    const QString link = linkMadeByARun(script);
    ASSERT_FALSE(link.isEmpty());

    const OrvelleRun run = runOrvelle({link});
    expectCleanExit(run);
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(script)));
    ASSERT_EQ(notifications->notifications.size(), 1);
    const auto notification = notifications->notifications.constFirst();
    EXPECT_EQ(notification.summary, QStringLiteral("Executable file detected"));
    EXPECT_EQ(notification.body, QStringLiteral("setup.sh cannot be opened directly. Click to change this behavior "
                                                "in the Orvelle settings"));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/tools/ran")));

    // The run is over; its notification is still up, and clicking it starts Orvelle again with
    // the notification's payload, which opens a window.
    const std::optional<qint64> started = runStartedByClick(notification, kPayloadArgument);
    ASSERT_TRUE(started);
    X11Display display;
    ASSERT_TRUE(display.isOpen());
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(windows = display.visibleWindowsOf(*started)).empty(); }, kWaitMs));
    display.requestClose(windows.front());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isAlive(*started); }, kWaitMs));
    // The payload reached the window's notification callback, which opened the settings.
    EXPECT_THAT(logText(), HasSubstr("Notification click opens the settings"));
}

TEST_F(OrvelleRunTest, ASymlinkedScriptAndARenamedProgramAreRevealedNeverOpened)
{
    // Whatever reaches the opener would have been run or opened: it records what it was handed.
    const QString opened = home() + QStringLiteral("/opened");
    const QString opener =
        makeFile(QStringLiteral("bin/xdg-open"), "#!/bin/sh\necho \"$@\" >> '" + opened.toUtf8() + "'\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner);
    environmentOverrides.insert(QStringLiteral("PATH"),
                                home() + QStringLiteral("/bin:") + QString::fromLocal8Bit(qgetenv("PATH")));

    const QString script = makeFile(QStringLiteral("tools/evil.sh"), "#!/bin/sh\ntouch ran\n");
    const QString report = home() + QStringLiteral("/Team/report.pdf");
    QDir().mkpath(home() + QStringLiteral("/Team"));
    ASSERT_TRUE(QFile::link(script, report));
    QFile elf(QStringLiteral("/usr/bin/true"));
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    const QString program = makeFile(QStringLiteral("Team/notes.txt"), elf.readAll());
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    const QString document = makeFile(QStringLiteral("Team/plan.pdf"), "%PDF-1.4\n");

    // The links are made first, as a colleague would have made them, one run each.
    QStringList made;
    for (const QString& path : {report, program, document}) {
        const OrvelleRun run = runOrvelle({path});
        expectCleanExit(run);
        takeDownNotifications();
        QStringList links = createdLinks();
        for (const QString& earlier : made) links.removeOne(earlier);
        ASSERT_EQ(links.size(), 1);
        made << links.first();
    }

    const struct {
        QString link;
        QString shown;  // the real file, revealed
        const char* name;
    } cases[] = {{made[0], script, "evil.sh"}, {made[1], program, "notes.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString& link = c.link;
        ASSERT_TRUE(link.startsWith(QStringLiteral("https://"))) << link.toStdString();
        fileManager->calls.clear();
        const OrvelleRun run = runOrvelle({link});
        expectCleanExit(run);
        EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(c.shown)));
        ASSERT_EQ(notifications->notifications.size(), 1);
        EXPECT_EQ(notifications->notifications.constFirst().summary, QStringLiteral("Executable file detected"));
        EXPECT_THAT(notifications->notifications.constFirst().body.toStdString(), StartsWith(c.name));
        takeDownNotifications();
    }
    EXPECT_FALSE(QFile::exists(opened));

    // An ordinary document in the same folder still opens.
    expectCleanExit(runOrvelle({made[2]}));
    QFile record(opened);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll().trimmed(), document.toUtf8());
}

TEST_F(OrvelleRunTest, UnknownOptionsAndForcedCrashesAreLoggedAndEndQuietly)
{
    struct Case {
        QStringList arguments;
        std::string logged;
    };
    const Case cases[] = {
        {{QStringLiteral("--no-such-option"), makeFile(QStringLiteral("a.txt"))}, "Error during _parseArgs with "},
        {{QStringLiteral("--forceCrash")}, "Error during _parseArgs with Forced crash for testing"},
        // Without a terminal nobody would read a usage text: the run ends as for any other option.
        {{QStringLiteral("--help")}, "Error during _parseArgs with Unknown option 'help'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const OrvelleRun run = runOrvelle(c.arguments);
        expectCleanExit(run);
        const std::string log = logText();
        EXPECT_THAT(log, HasSubstr(c.logged));
        EXPECT_THAT(log, HasSubstr("\nstackTrace: "));
    }
    EXPECT_THAT(logText(), HasSubstr("no-such-option"));
    EXPECT_THAT(notifications->notifications, IsEmpty());
    EXPECT_THAT(createdLinks(), IsEmpty());
}

TEST_F(OrvelleRunTest, OnATerminalHelpVersionAndUsageErrorsAreAnswered)
{
    struct Case {
        QStringList arguments;
        int status;
        QString says;
    };
    const QString file = makeFile(QStringLiteral("a.txt"));
    const QString usage = QStringLiteral("Usage: orvelle [PATH...]");
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, usage},
        {{file, QStringLiteral("-h")}, 0, usage},
        {{QStringLiteral("--version")}, 0, QStringLiteral("Orvelle ") + QString::fromUtf8(build::kVersion) + '\n'},
        {{QStringLiteral("--no-such-option"), file}, 2, QStringLiteral("orvelle: Unknown option 'no-such-option'.")},
        {{QStringLiteral("--no-such-option")}, 2, usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        PseudoTerminal terminal;
        ASSERT_TRUE(terminal.isOpen());
        auto process = startOnTerminal(c.arguments, terminal);
        terminal.closeChildEnd();
        const OrvelleRun run = finish(*process);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, c.status);
        EXPECT_THAT(terminal.read().toStdString(), HasSubstr(c.says.toStdString()));
    }
    // Answering is all these runs do.
    EXPECT_THAT(notifications->calls, IsEmpty());
    EXPECT_THAT(createdLinks(), IsEmpty());
}

TEST_F(OrvelleRunTest, OnATerminalAPathThatIsNotThereIsNamedBeforeTheWindowOpens)
{
    X11Display display;
    ASSERT_TRUE(display.isOpen());
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.isOpen());
    const QString missing = home() + QStringLiteral("/Documents/no such file.txt");
    auto process = startOnTerminal({missing}, terminal);
    terminal.closeChildEnd();
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !(windows = display.visibleWindowsOf(process->processId())).empty(); }, kWaitMs));
    display.requestClose(windows.front());
    expectCleanExit(finish(*process));
    // Said once, though the run started over with a window to show it.
    const QString said = terminal.read();
    EXPECT_THAT(said.toStdString(), HasSubstr(("orvelle: no such file or folder: " + missing + '\n').toStdString()));
    EXPECT_EQ(said.count(QStringLiteral("no such file or folder")), 1) << said.toStdString();
}

TEST_F(OrvelleRunTest, TheInstallerHookEndsWithoutTouchingTheNotificationService)
{
    const OrvelleRun run = runOrvelle({QStringLiteral("--squirrel-install"), QStringLiteral("x")});
    expectCleanExit(run);
    EXPECT_THAT(logText(), HasSubstr("squirrel install called"));
    EXPECT_THAT(notifications->calls, IsEmpty());
}

TEST_F(OrvelleRunTest, WithoutArgumentsACentredWindowOfAtLeast800By650Opens)
{
    X11Display display;
    ASSERT_TRUE(display.isOpen());
    auto process = start({});
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !(windows = display.visibleWindowsOf(process->processId())).empty() || !process->processId(); },
        kWaitMs))
        << "no window appeared";
    ASSERT_EQ(windows.size(), 1u);
    const xcb_window_t window = windows.front();
    // Qt maps first and places a moment later: wait for the geometry the window settles on.
    const QSize screen = display.screenSize();
    const QRect expected(QPoint((screen.width() - 800) / 2, (screen.height() - 650) / 2), QSize(800, 650));
    QRect geometry;
    (void)QTest::qWaitFor([&] { return (geometry = display.geometry(window)) == expected; }, 5000);
    EXPECT_EQ(geometry.size(), QSize(800, 650));
    EXPECT_LE(std::abs(geometry.center().x() - screen.width() / 2), 1);
    EXPECT_LE(std::abs(geometry.center().y() - screen.height() / 2), 1);
    // Window managers do not let the user make it smaller than this.
    EXPECT_EQ(display.minimumSizeHint(window), std::optional<QSize>(QSize(800, 650)));
    EXPECT_THAT(notifications->calls, Not(::testing::Contains(QStringLiteral("Notify"))));

    // The close button ends the process, with status 0.
    display.requestClose(window);
    expectCleanExit(finish(*process));
}

// What the run's copy left on the display's clipboard, as another program pastes it.
QString pastedText()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    if (!xclip.waitForFinished(kWaitMs))
        return QStringLiteral("<xclip did not answer>");
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// The history's folder on a file system of its own, as small as a nearly full disk is: it can be
// filled without touching the machine's. Mounting needs root, as CI runs.
class FullDiskTest : public OrvelleRunTest {
protected:
    void SetUp() override
    {
        OrvelleRunTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString folder = supportFolder() + QStringLiteral("/database");
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=4m,mode=0700"), QStringLiteral("tmpfs"), folder});
        if (!mount.waitForFinished(kWaitMs) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            GTEST_SKIP() << "a small file system for the history cannot be mounted here (needs root): "
                         << mount.readAllStandardError().toStdString();
        mounted_ = folder;
    }

    void TearDown() override
    {
        if (!mounted_.isEmpty()) {
            QProcess umount;
            umount.start(QStringLiteral("umount"), {QStringLiteral("-l"), mounted_});
            umount.waitForFinished(kWaitMs);
        }
        OrvelleRunTest::TearDown();
    }

    // Writes into the history's file system until it has no byte left.
    void fill()
    {
        QFile filler(mounted_ + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QFile probe(mounted_ + QStringLiteral("/probe"));
        ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
        EXPECT_FALSE(probe.write(block) == block.size() && probe.flush()) << "the file system is not full";
        probe.close();
        probe.remove();
    }

    void makeRoom() { ASSERT_TRUE(QFile::remove(mounted_ + QStringLiteral("/filler"))); }

    // What a run on the terminal printed there: the link it copied, for one path.
    QString runOnTerminal(const QStringList& arguments)
    {
        PseudoTerminal terminal;
        EXPECT_TRUE(terminal.isOpen());
        auto process = startOnTerminal(arguments, terminal);
        terminal.closeChildEnd();
        expectCleanExit(finish(*process));
        return terminal.read().trimmed();
    }

    QString mounted_;
};

TEST_F(FullDiskTest, AFullDiskCostsNeitherTheLinkNorTheOpeningAndTheNextRunWithRoomWritesAgain)
{
    writeSettings("openFilesWith=openInExplorer\n");
    const QString earlier = makeFile(QStringLiteral("Documents/earlier.txt"));
    const QString file = makeFile(QStringLiteral("Documents/Q3 plan.txt"));
    const QString earlierLink = linkMadeByARun(earlier);
    ASSERT_FALSE(earlierLink.isEmpty());
    fill();

    // Made, copied, announced and printed as always; only its history entry is missing.
    const QString link = runOnTerminal({file});
    EXPECT_THAT(link.toStdString(), StartsWith("https://orvelle.app/link?p="));
    EXPECT_EQ(pastedText(), link);
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Web link created | Link copied to clipboard")));
    takeDownNotifications();

    // Opening needs no disk either.
    expectCleanExit(runOrvelle({earlierLink}));
    EXPECT_THAT(fileManager->calls, ElementsAre(QStringLiteral("ShowItems ") + fileUri(earlier)));
    EXPECT_THAT(titlesAndBodies(), ElementsAre(QStringLiteral("Success | Remote link opened")));
    takeDownNotifications();

    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("[E] Error during saveCreatedRemoteUri with database or disk is full"));
    EXPECT_THAT(log, HasSubstr("[E] Error during saveOpenedRemoteUri with database or disk is full"));
    EXPECT_THAT(log, Not(HasSubstr("Error during createRemoteUri(s)")));

    // With room again, the same database takes the next entry, beside the one from before.
    makeRoom();
    expectCleanExit(runOrvelle({file}));
    EXPECT_THAT(createdLinks(), ElementsAre(link, earlierLink));
    const QStringList integrity = fromHistory([](HistoryStore& store) {
        auto check = store.database().run(QStringLiteral("PRAGMA integrity_check"));
        return check.next() ? QStringList{check.value(0).toString()} : QStringList{};
    });
    EXPECT_THAT(integrity, ElementsAre(QStringLiteral("ok")));
}

TEST_F(OrvelleRunTest, ANameThatIsNotUtf8IsRefusedAndNeverOpensTheWindow)
{
    X11Display display;
    ASSERT_TRUE(display.isOpen());
    const QString a = makeFile(QStringLiteral("Archive/a.txt"));
    const QString b = makeFile(QStringLiteral("Archive/b.txt"));
    // "café.txt" as an old Latin-1 archive left it: the single byte 0xE9, which is not UTF-8.
    const QString latin1Folder = home() + QStringLiteral("/Latin-1");
    ASSERT_TRUE(QDir().mkpath(latin1Folder));
    const QByteArray rawName = QFile::encodeName(latin1Folder) + QByteArrayLiteral("/caf\xE9.txt");
    const int made = ::open(rawName.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(made, 0);
    ::close(made);
    // The name as the run reads it, and says it.
    const QString shown = latin1Folder + QStringLiteral("/caf\uFFFD.txt");
    // The shell puts the raw name first, as a file manager hands it over.
    const QString script = QStringLiteral("folder=$1; shift; exec \"$0\" \"$folder\"/* \"$@\"");

    const struct {
        const char* name;
        QStringList furtherPaths;
        QString notification;
    } cases[] = {
        {"alone", {}, QStringLiteral("Ups something went wrong | The link could not be created")},
        {"with two readable paths", {b, a},
         QStringLiteral("Web links created | 2 Links copied to clipboard. 1 Link(s) failed.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PseudoTerminal terminal;
        ASSERT_TRUE(terminal.isOpen());
        auto process = startOnTerminal(QStringList{latin1Folder} + c.furtherPaths, terminal, script);
        terminal.closeChildEnd();
        const qint64 pid = process->processId();
        bool windowShown = false;
        (void)QTest::qWaitFor(
            [&] {
                windowShown = !display.visibleWindowsOf(pid).empty();
                return windowShown || process->state() == QProcess::NotRunning;
            },
            kWaitMs);
        EXPECT_FALSE(windowShown) << "the window opened for a path that was given";
        if (windowShown)
            display.requestClose(display.visibleWindowsOf(pid).front());
        expectCleanExit(finish(*process));
        EXPECT_THAT(titlesAndBodies(), ElementsAre(c.notification));
        const QString note = "orvelle: cannot make a link of " + shown + ": its name is not UTF-8 text\n";
        EXPECT_THAT(terminal.read().toStdString(), HasSubstr(note.toStdString()));
        takeDownNotifications();
    }
    EXPECT_THAT(logText(), HasSubstr(("[W] Cannot make a link of \"" + shown + "\": its name is not UTF-8 text")
                                         .toStdString()));
    EXPECT_THAT(fileManager->calls, IsEmpty());
}

}  // namespace
}  // namespace orvelle::e2e
