#pragma once

#include <QString>

namespace orvelle::platform::terminal {

// Whether the process was started from a terminal: its standard output is one. Runs started by
// the file manager, a notification or the desktop have none and print nothing.
bool isAttached();

// One line on standard output or standard error, written at once.
void printLine(const QString& text, bool toStandardError = false);

}  // namespace orvelle::platform::terminal
