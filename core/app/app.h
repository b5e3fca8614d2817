#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace orvelle::platform {
class WindowManager;
}

namespace orvelle::app {

// Finishes the current request by AppState::appMode: copies, opens or lets the user pick,
// notifies, and answers whether the window is to be shown.
QCoro::Task<bool> showAppWindow();

// Makes the user interface ready to answer notification clicks; builds no widget, as most runs
// are headless.
void startUserInterface();
// Builds the window's content and hands it to the host's window (a run that shows it).
void frameWindow(platform::WindowManager& windows);

// A headless run started from a terminal also says there what it did.
void tellTerminal(const QString& outcome);

}  // namespace orvelle::app
