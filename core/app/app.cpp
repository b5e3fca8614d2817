#include "app.h"

#include "window_content.h"

#include "core/models/app_state.h"
#include "platform/terminal.h"
#include "platform/window_manager.h"
#include "core/drives/cloud_drive.h"
#include "core/diagnostics/failure.h"
#include "core/links/link.h"
#include "core/diagnostics/logger.h"
#include "core/notifications/notifications.h"

namespace orvelle::app {

namespace {

QCoro::Task<> createLinkWork(notifications::NotificationCentre& centre, const Request& request, RequestOutcome& outcome)
{
    if (request.pathToUriList.size() < 2) {
        // A several-path request of which only the first path exists leaves one entry and no
        // link text: that entry's link is the one to copy.
        QString text = request.createdLinkText;
        if (text.isEmpty() && request.pathToUriList.size() == 1)
            text = request.pathToUriList.first().link;
        if (text.isEmpty()) {
            // Nothing was made: copying an empty text and announcing success would mislead.
            co_await centre.showFailedCreateLinkToast();
            co_return;
        }
        const bool copied = co_await link::copyRemoteUriToClipboard(text);
        // Printed either way: whoever typed the command can take it from there when the
        // clipboard did not.
        outcome.terminalText = text;
        if (copied) {
            co_await centre.showSuccessCreateLinkToast();
        } else if (request.createdLinkText.isEmpty()) {
            // The lone link of several paths is not kept in the history, so no page of the
            // window holds it.
            co_await centre.showFailedCopyLinksToast(1, request.failedPathCount);
        } else {
            co_await centre.showFailedCopyLinkToast();
        }
    } else {
        const QList<UriResult>& list = request.pathToUriList;
        const bool copied = co_await link::copyAllRemoteUrisToClipboard(list);
        outcome.terminalText = link::clipboardText(list, appState().copyLocalPathOnMultiLink.value_or(true));
        const int count = static_cast<int>(list.size());
        if (copied)
            co_await centre.showSuccessCreateLinksToast(count, request.failedPathCount);
        else
            co_await centre.showFailedCopyLinksToast(count, request.failedPathCount);
    }
}

QCoro::Task<> resolveLinkSuccessWork(notifications::NotificationCentre& centre, const Request& request,
                                     RequestOutcome& outcome)
{
    const link::OpenRemoteUriResult result =
        co_await link::openRemoteUri(centre, request.resolvedPath, request.openInParent);
    if (result.success)
        outcome.terminalText = request.resolvedPath;
    co_await link::notifyOpenResult(centre, result);
}

QCoro::Task<> resolveLinkFailWork(notifications::NotificationCentre& centre, const Request& request)
{
    if (request.resolvedPath.isEmpty())
        co_return;
    co_await link::pickLocalPathForRemoteUri(centre, request.resolvedPath, request.openInParent);
}

// Runs one mode's work under its failure guard (log with the mode's prefix, report and wait),
// then shows the failed-open notification where the mode has one.
QCoro::Task<> finishMode(notifications::NotificationCentre& centre, QString operation, QCoro::Task<> work,
                         bool notifyFailure)
{
    QCoro::Task<bool> guarded = failure::guarded(std::move(operation), std::move(work));
    const bool done = co_await std::move(guarded);
    if (!done && notifyFailure)
        co_await centre.showFailedOpenLinkToast();
}

// The mode handling proper; the terminal hears of the outcome once it is complete.
QCoro::Task<> finishByMode(notifications::NotificationCentre& centre, const Request& request, RequestOutcome& outcome)
{
    // Arguments are named before the co_await: g++ 12 mishandles temporaries inside it. The
    // operation keeps the name under which the mode's failures have always been logged.
    QString operation =
        toString(request.appMode).section(QLatin1Char('.'), 1) + QStringLiteral(" handling in showAppWindow");
    switch (request.appMode) {
        case AppMode::createLink: {
            QCoro::Task<> work = createLinkWork(centre, request, outcome);
            co_await finishMode(centre, std::move(operation), std::move(work), false);
            co_return;
        }
        case AppMode::resolveLinkSuccess: {
            QCoro::Task<> work = resolveLinkSuccessWork(centre, request, outcome);
            co_await finishMode(centre, std::move(operation), std::move(work), true);
            co_return;
        }
        case AppMode::resolveLinkFail: {
            QCoro::Task<> work = resolveLinkFailWork(centre, request);
            co_await finishMode(centre, std::move(operation), std::move(work), true);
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

QCoro::Task<RequestOutcome> finishRequest(Request request, notifications::NotificationCentre& centre)
{
    RequestOutcome outcome;
    outcome.appMode = request.appMode;
    co_await finishByMode(centre, request, outcome);
    if (outcome.terminalText)
        tellTerminal(*outcome.terminalText);
    co_return outcome;
}

namespace {

// Asks the window's content for the page; what asks for none is a click without a page of its own.
void requestPage(WindowContentRequests& content, AppAction action)
{
    switch (action) {
        case AppAction::navigateSettings:
            emit content.settingsRequested();
            break;
        case AppAction::navigateCreatedLinks:
            emit content.createdLinksRequested();
            break;
        case AppAction::none:
            break;
    }
}

void onNotificationClicked(const NotificationEvent& event, WindowContentRequests& content)
{
    AppAction action = AppAction::none;
    if (event.payload == QLatin1String(notifications::kNavigateSettingsPayload)) {
        action = AppAction::navigateSettings;
        logInfo(QStringLiteral("Notification click opens the settings"));
    } else if (event.payload == QLatin1String(notifications::kNavigateCreatedLinksPayload)) {
        action = AppAction::navigateCreatedLinks;
        logInfo(QStringLiteral("Notification click opens the last created links"));
    }
    // Without a window yet, nobody would hear it: the request waits in the application state
    // for the content, which opens on that page.
    if (content.heard())
        requestPage(content, action);
    else if (action != AppAction::none)
        appState().appAction = action;
}

}  // namespace

void startUserInterface(WindowContentRequests& content, notifications::NotificationCentre& centre)
{
    notifications::NotificationCallback callback = [&content](const NotificationEvent& event) {
        onNotificationClicked(event, content);
    };
    failure::start(QStringLiteral("registerNotificationCallback"),
                   centre.registerNotificationCallback(std::move(callback)));
}

void tellTerminal(const QString& outcome)
{
    if (platform::terminal::isAttached())
        platform::terminal::printLine(outcome);
}

}  // namespace orvelle::app
