#pragma once

#include <QProcessEnvironment>

#include <string_view>

namespace orvelle::platform {

// Before the application object: lets Qt try the session's display servers and fall back to the
// offscreen platform, so that a run that cannot reach a display still does its work instead of
// aborting. Most runs are headless. A platform the user chose is left alone.
void preferReachableDisplay();

// Before the application object of a run without a display: Qt's own event dispatcher instead of
// GLib's main loop, in every thread of the process. Such a run has nothing that needs GLib's loop,
// and not starting it spares the run memory (see the process benchmark's figures). The choice
// is this process's alone: the programs it starts, and a new start of it, do not inherit it.
void preferPlainEventDispatcher();

// Whether a variable of this process's environment ("NAME=value") was set for its own Qt alone.
bool isOwnVariable(std::string_view variable);

// This process's environment without its own variables, for the programs it starts.
QProcessEnvironment environmentForPrograms();

// Takes this process's own variables out of its environment, as before it becomes another run.
void withdrawOwnVariables();

// Whether this process is a run started over with a window by a run without a display, which
// has told a terminal what it had to say of the request already.
bool startedOverWithWindow();
void markStartedOverWithWindow();

}  // namespace orvelle::platform
