#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace orvelle::app {

// Finishes the current request by AppState::appMode: copies, opens or lets the user pick,
// notifies, and answers whether the window is to be shown.
QCoro::Task<bool> showAppWindow();

// Builds the user interface inside the host's window (shown only for interactive runs).
void startUserInterface();
// Builds it inside a window the host made after the start: the host makes its window when it is
// first driven, which headless runs never do.
void frameWindow();

// A headless run started from a terminal also says there what it did.
void tellTerminal(const QString& outcome);

}  // namespace orvelle::app
