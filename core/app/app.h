#pragma once

#include "core/models/app_state.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace orvelle::platform {
class WindowManager;
}

namespace orvelle::notifications {
class NotificationCentre;
}

namespace orvelle::app {

// Finishes a request by its mode: copies, opens or lets the user pick, notifies, and says on the
// terminal what it did. The outcome says whether the window is to be shown; for a request without
// work (launchUI) it is, and the cloud drives the window lists are looked up first.
QCoro::Task<RequestOutcome> finishRequest(Request request, notifications::NotificationCentre& centre);

class WindowContentRequests;

// Makes the user interface ready to answer notification clicks, which reach the window's content
// through content; builds no widget, as most runs are headless.
void startUserInterface(WindowContentRequests& content, notifications::NotificationCentre& centre);

// A headless run started from a terminal also says there what it did.
void tellTerminal(const QString& outcome);

}  // namespace orvelle::app
