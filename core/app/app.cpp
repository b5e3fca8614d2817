#include "app.h"

#include "session.h"
#include "window_content.h"

#include "models/app_state.h"
#include "platform/terminal.h"
#include "platform/window_manager.h"
#include "drives/cloud_drive.h"
#include "diagnostics/failure.h"
#include "links/link.h"
#include "diagnostics/logger.h"
#include "notifications/notifications.h"

namespace orvelle::app {

namespace {

QCoro::Task<> createLinkWork(const Request& request, RequestOutcome& outcome)
{
    if (request.pathToUriList.size() < 2) {
        // A several-path request of which only the first path exists leaves one entry and no
        // link text: that entry's link is the one to copy.
        QString text = request.createdLinkText;
        if (text.isEmpty() && request.pathToUriList.size() == 1)
            text = request.pathToUriList.first().link;
        if (text.isEmpty()) {
            // Nothing was made: copying an empty text and announcing success would mislead.
            co_await notifications::showFailedCreateLinkToast();
            co_return;
        }
        const bool copied = co_await link::copyRemoteUriToClipboard(text);
        // Printed either way: whoever typed the command can take it from there when the
        // clipboard did not.
        outcome.terminalText = text;
        if (copied) {
            co_await notifications::showSuccessCreateLinkToast();
        } else if (request.createdLinkText.isEmpty()) {
            // The lone link of several paths is not kept in the history, so no page of the
            // window holds it.
            co_await notifications::showFailedCopyLinksToast(1, request.failedPathCount);
        } else {
            co_await notifications::showFailedCopyLinkToast();
        }
    } else {
        const QList<UriResult>& list = request.pathToUriList;
        const bool copied = co_await link::copyAllRemoteUrisToClipboard(list);
        outcome.terminalText = link::clipboardText(list, appState().copyLocalPathOnMultiLink.value_or(true));
        const int count = static_cast<int>(list.size());
        if (copied)
            co_await notifications::showSuccessCreateLinksToast(count, request.failedPathCount);
        else
            co_await notifications::showFailedCopyLinksToast(count, request.failedPathCount);
    }
}

QCoro::Task<> resolveLinkSuccessWork(const Request& request, RequestOutcome& outcome)
{
    const link::OpenRemoteUriResult result = co_await link::openRemoteUri(request.resolvedPath, request.openInParent);
    if (result.success)
        outcome.terminalText = request.resolvedPath;
    co_await link::notifyOpenResult(result);
}

QCoro::Task<> resolveLinkFailWork(const Request& request)
{
    if (request.resolvedPath.isEmpty())
        co_return;
    co_await link::pickLocalPathForRemoteUri(request.resolvedPath, request.openInParent);
}

// Runs one mode's work under its failure guard (log with the mode's prefix, report and wait),
// then shows the failed-open notification where the mode has one.
QCoro::Task<> finishMode(QString operation, QCoro::Task<> work, bool notifyFailure)
{
    QCoro::Task<bool> guarded = failure::guarded(std::move(operation), std::move(work));
    const bool done = co_await std::move(guarded);
    if (!done && notifyFailure)
        co_await notifications::showFailedOpenLinkToast();
}

// The mode handling proper; the terminal hears of the outcome once it is complete.
QCoro::Task<> finishByMode(const Request& request, RequestOutcome& outcome)
{
    // Arguments are named before the co_await: g++ 12 mishandles temporaries inside it. The
    // operation keeps the name under which the mode's failures have always been logged.
    QString operation =
        toString(request.appMode).section(QLatin1Char('.'), 1) + QStringLiteral(" handling in showAppWindow");
    switch (request.appMode) {
        case AppMode::createLink: {
            QCoro::Task<> work = createLinkWork(request, outcome);
            co_await finishMode(std::move(operation), std::move(work), false);
            co_return;
        }
        case AppMode::resolveLinkSuccess: {
            QCoro::Task<> work = resolveLinkSuccessWork(request, outcome);
            co_await finishMode(std::move(operation), std::move(work), true);
            co_return;
        }
        case AppMode::resolveLinkFail: {
            QCoro::Task<> work = resolveLinkFailWork(request);
            co_await finishMode(std::move(operation), std::move(work), true);
            co_return;
        }
        case AppMode::launchUI:
            appState().cloudDrivePaths = co_await cloud_drive::getCloudDrivePaths();
            appState().windowShown = true;
            outcome.showWindow = true;
            co_return;
        case AppMode::installOrUpdate:
            co_return;
    }
}

}  // namespace

QCoro::Task<RequestOutcome> finishRequest(Request request)
{
    RequestOutcome outcome;
    outcome.appMode = request.appMode;
    co_await finishByMode(request, outcome);
    if (outcome.terminalText)
        tellTerminal(*outcome.terminalText);
    co_return outcome;
}

namespace {

WindowContentMaker& contentMaker()
{
    static WindowContentMaker maker;
    return maker;
}

void onNotificationClicked(const NotificationEvent& event)
{
    if (event.payload == QLatin1String(notifications::kNavigateSettingsPayload)) {
        appState().appAction = AppAction::navigateSettings;
        logInfo(QStringLiteral("Notification click opens the settings"));
    } else if (event.payload == QLatin1String(notifications::kNavigateCreatedLinksPayload)) {
        appState().appAction = AppAction::navigateCreatedLinks;
        logInfo(QStringLiteral("Notification click opens the last created links"));
    }
    // Without a window yet, nobody hears it: the request waits in the application state for the
    // shell's first build.
    emit windowContentRequests().rebuildRequested();
}

}  // namespace

void setWindowContentMaker(WindowContentMaker maker)
{
    contentMaker() = std::move(maker);
}

WindowContentRequests& windowContentRequests()
{
    return Session::current().clicks.windowContent;
}

void frameWindow(platform::WindowManager& windows)
{
    bool& framed = Session::current().clicks.windowFramed;
    if (framed || !contentMaker())
        return;
    framed = true;
    // The content's first build serves a click that came before the window did.
    windows.setContent(contentMaker()());
}

void startUserInterface()
{
    notifications::NotificationCallback callback = onNotificationClicked;
    failure::start(QStringLiteral("registerNotificationCallback"),
                   notifications::registerNotificationCallback(std::move(callback)));
}

void tellTerminal(const QString& outcome)
{
    if (platform::terminal::isAttached())
        platform::terminal::printLine(outcome);
}

}  // namespace orvelle::app
