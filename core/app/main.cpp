#include "main.h"

#include "app.h"
#include "core.h"
#include "core/diagnostics/failure.h"
#include "core/diagnostics/logger.h"
#include "core/diagnostics/reporting.h"
#include "core/drives/cloud_drive.h"
#include "core/files/file.h"
#include "handover.h"
#include "core/models/app_state.h"
#include "core/notifications/notifications.h"
#include "orvelle/build_settings.h"
#include "parser.h"
#include "platform/app_links.h"
#include "platform/clipboard.h"
#include "platform/diagnostics.h"
#include "platform/handover.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"
#include "platform/single_window.h"
#include "platform/terminal.h"
#include "platform/window_manager.h"
#include "platform/window_run.h"
#include "request_queue.h"
#include "core/settings/settings.h"
#include "start_up.h"
#include "core/storage/history_store.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSize>
#include <QTimer>

#include <chrono>
#include <optional>

namespace orvelle {

using namespace std::chrono_literals;

namespace {

// Loading the settings into the application state, as a step the failure guard can watch.
QCoro::Task<> loadSettingsStep()
{
    loadSettings();
    co_return;
}

// The process's core: made by the entry, never destroyed, as nothing in it needs tearing down at
// the process's end.
Core* processCore = nullptr;

}  // namespace

QCoro::Task<> main(QStringList arguments, StartUp& startUp, app::WindowContentMaker windowContent)
{
    if (!processCore) {
        Core::Options options;
        options.windowContent = std::move(windowContent);
        processCore = new Core(std::move(options));
    }
    co_await processCore->main(std::move(arguments), startUp);
}

void startOverWithWindow()
{
    if (processCore)
        processCore->startOverWithWindow();
}

QCoro::Task<> Core::main(QStringList arguments, StartUp& startUp)
{
    // Asked from a terminal for help, the version, or with an option that does not exist: the
    // answer goes there, and nothing else happens.
    if (platform::terminal::isAttached()) {
        if (const std::optional<parser::TerminalAnswer> answer = parser::terminalAnswer(arguments)) {
            platform::terminal::printLine(answer->text, answer->toStandardError);
            exitProcess(answer->exitStatus);
            co_return;
        }
    }
    startUp.begin(parser::headlessWork(arguments));
    // The log is not open yet, so a failure's line reaches standard output only; reporting has
    // not started either.
    QCoro::Task<bool> loading = failure::guarded(QStringLiteral("init"), loadSettingsStep(), failure::Report::none);
    if (!co_await std::move(loading)) {
        exitProcess();
        co_return;
    }
    // Named, not a temporary: g++ 12 destroys temporaries inside a co_await expression twice.
    Reporting::AppRunner appRunner = [this, arguments, &startUp]() { return run(arguments, startUp); };
    co_await reporting_.init(std::move(appRunner));
}

QCoro::Task<> Core::watchdogFired()
{
    const QString message = QStringLiteral("App not responding after 40 seconds, exiting");
    logError(message);
    co_await reporting_.captureException(message);
    exitProcess();
}

void Core::armWatchdog()
{
    // Timed on the core's own object: the watchdog goes with the core it watches.
    QTimer::singleShot(options.watchdogDuration, &timers_, [this] {
        // Whatever goes wrong on the way, the watchdog still ends the run.
        if (!state.windowShown && state.channel != QLatin1String("LOCAL"))
            failure::start(QStringLiteral("watchdog"), watchdogFired(), failure::Report::andWait,
                           [this] { exitProcess(); });
    });
}

// A run without a display connection has no window manager.
QCoro::Task<> Core::finishWithoutWindow(std::shared_ptr<platform::WindowManager> windows)
{
    // A headless process ends only when no hand-over is left waiting.
    requests_.release();
    co_await requests_.drained();
    // What the run copied has to stay pasteable once it is gone.
    if (auto clipboard = platform::ServiceRegistry::instance().find<platform::Clipboard>())
        co_await clipboard->settle();
    if (windows)
        windows->close();
    exitProcess();
}

QCoro::Task<> Core::windowReady(Request request, bool startedEmpty)
{
    // A start-up that had nothing to do takes the host's first batch as its request if it came
    // meanwhile: otherwise a Services request on a Mac, whose documents may reach the host after
    // start-up asked, would open the window and keep it open after the link is made.
    if (startedEmpty) {
        if (std::optional<QStringList> late = handOvers_.takeLateFirstBatch()) {
            // Logged under the name readers of the log know a late batch's parse by.
            QCoro::Task<std::optional<Request>> parsing =
                failure::guarded(QStringLiteral("parseMacOSArgs"),
                                 parser::readRequest(std::move(*late), reporting_, options.forceCrashDelay));
            if (std::optional<Request> parsed = co_await std::move(parsing))
                request = std::move(*parsed);
        }
    }
    auto windows = platform::ServiceRegistry::instance().find<platform::WindowManager>();
    // A run without a display connection shows no window: it starts over as one that does, which
    // also finds the window of this session that is open already.
    if (!windows && request.appMode == AppMode::launchUI) {
        startOverWithWindow();
        co_await finishWithoutWindow(windows);
        co_return;
    }
    // Any other batches the host pushed during start-up wait in the request queue and are handled
    // after this request, each once; parsing them here as well would overwrite this request.
    // A window of this session that is open already takes a run that would show one.
    if (request.appMode == AppMode::launchUI && windows->canShowWindows()) {
        bool handed = false;
        if (auto single = platform::ServiceRegistry::instance().find<platform::SingleWindow>()) {
            QCoro::Task<bool> handing = single->handToOpenWindow();
            handed = co_await std::move(handing);
        }
        if (handed) {
            logInfo(QStringLiteral("Handed the request to the open window"));
            co_await finishWithoutWindow(windows);
            co_return;
        }
    }

    // The operation keeps the name under which its failures have always been logged.
    QCoro::Task<std::optional<RequestOutcome>> finishing =
        failure::guarded(QStringLiteral("showAppWindow"), app::finishRequest(std::move(request), notifications_));
    const std::optional<RequestOutcome> outcome = co_await std::move(finishing);
    if (!outcome) {
        exitProcess();
        co_return;
    }
    if (!outcome->showWindow) {
        co_await finishWithoutWindow(windows);
        co_return;
    }

    if (!windows)
        startOverWithWindow();
    if (!windows || !windows->canShowWindows()) {
        // Without a display the window would wait, unseen, for a user who cannot close it.
        logError(QStringLiteral("No display to show the window on, exiting"));
        co_await finishWithoutWindow(windows);
        co_return;
    }
    notifications::prepareForWindowRun();
    requests_.release();
    handOvers_.followLinks(platform::ServiceRegistry::instance().find<platform::AppLinks>().get());
    const QSize size(800, 650);
    windows->setMinimumSize(size);
    windows->resize(size);
    windows->center();
    frameWindow(*windows);
    windows->show();
    windows->raise();
}

// Collects the request (the arguments and what the host hands over) and opens the database and
// the log for it.
QCoro::Task<QStringList> Core::openForRequest(QStringList list, StartUp& startUp)
{
    auto& registry = platform::ServiceRegistry::instance();
    const auto profile = registry.find<platform::PlatformProfile>();
    QCoro::Task<QStringList> taking = handOvers_.startFiles(
        *registry.get<platform::HandOver>(), registry.find<platform::AppLinks>().get(), !profile || profile->isMac());
    const QStringList handedOver = co_await std::move(taking);
    list += handedOver;
    startUp.requestKnown(parser::headlessWork(list), appState().openFilesWith != FileOpenType::openInApp);
    co_await startUp.openStorageAndLog();
    co_return list;
}

QCoro::Task<> Core::run(QStringList arguments, StartUp& startUp)
{
    armWatchdog();
    requests_.hold();

    QCoro::Task<std::optional<QStringList>> opening =
        failure::guarded(QStringLiteral("init"), openForRequest(arguments, startUp));
    const std::optional<QStringList> request = co_await std::move(opening);
    if (!request) {
        exitProcess();
        co_return;
    }
    const QStringList& list = *request;
    logInfo(QStringLiteral("Orvelle %1 started").arg(QString::fromUtf8(build::kVersion)));
    platform::diagnostics::setWarningSink([](const QString& message) { logWarning(message); });

    QCoro::Task<std::optional<Request>> reading = parser::tryReadRequest(list, reporting_, options.forceCrashDelay);
    const std::optional<Request> read = co_await std::move(reading);
    if (!read)
        exitProcess();
    if (isProcessEnding())
        co_return;
    const Request& parsed = *read;
    if (parsed.appMode == AppMode::installOrUpdate) {
        exitProcess();
        co_return;
    }

    startUserInterface();

    // Logged under the name readers of the log know this step by.
    QCoro::Task<bool> notifying = failure::guarded(QStringLiteral("initToasts"), notifications_.initNotifications());
    if (co_await std::move(notifying) && parsed.appMode != AppMode::launchUI)
        notifications::prepareForHeadlessRun();

    // The window-ready step runs once this step is over, on the next turn of the event loop.
    // Nobody awaits it; a failure in it must still end the run.
    QTimer::singleShot(0, &timers_, [this, parsed, startedEmpty = list.isEmpty()] {
        failure::start(QStringLiteral("windowReady"), windowReady(parsed, startedEmpty), failure::Report::andWait,
                       [this] { exitProcess(); });
    });
}

QCoro::Task<> Core::handleRequest(QStringList arguments)
{
    QCoro::Task<Request> reading = parser::readRequest(std::move(arguments), reporting_, options.forceCrashDelay);
    const Request request = co_await std::move(reading);
    co_await app::finishRequest(request, notifications_);
}

void Core::startUserInterface()
{
    app::startUserInterface(windowContent_, notifications_);
}

void Core::frameWindow(platform::WindowManager& windows)
{
    if (windowFramed_ || !options.windowContent)
        return;
    windowFramed_ = true;
    windows.setContent(options.windowContent(*this));
}

namespace {

// What exitProcess does before the end, also for a process that goes on as another program.
void writeOut(Reporting& reporting)
{
    settings::prefs().sync();
    // Reports still on their way get a moment; what is not through stays in the outbox.
    reporting.flush(1s);
    logger::flush(2s);
}

}  // namespace

void Core::startOverWithWindow()
{
    auto windowRun = platform::ServiceRegistry::instance().find<platform::WindowRun>();
    if (!windowRun || isProcessEnding())
        return;
    logInfo(QStringLiteral("This request needs a window; starting over as a run that shows one"));
    writeOut(reporting_);
    logError(QStringLiteral("Could not start over with a window: ") + windowRun->startOver());
}

void Core::exitProcess(int status)
{
    if (processEnding_)
        return;
    processEnding_ = true;
    writeOut(reporting_);
    QCoreApplication::exit(status);
}

}  // namespace orvelle
