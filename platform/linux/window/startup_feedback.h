#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvelle::platform {

// The token with which the desktop that started this process lets its window come to the front:
// Wayland's XDG_ACTIVATION_TOKEN or X11's startup notification id (DESKTOP_STARTUP_ID); empty
// without one. Read before the application object exists: Qt takes the X11 one out of the
// environment when it connects to the display.
QString activationTokenFromEnvironment();

// This process's own X11 startup notification id (DESKTOP_STARTUP_ID), empty without one. Read
// before the application object exists, for the same reason.
QString startupIdFromEnvironment();

// The X server time of a startup notification id, the digits after its last "_TIME"; none
// without them.
std::optional<quint32> startupIdTime(const QString& startupId);

// Ends the launcher's startup feedback for `startupId` from a run that has no display connection
// of its own (a run without a window): over a short connection to the X display of the
// environment, from a plug-in loaded for it. Nothing happens without an id or an X display.
void endStartupFeedbackOnDisplay(const QString& startupId);

// What that plug-in provides.
class StartupFeedbackEnd {
public:
    virtual ~StartupFeedbackEnd() = default;
    virtual void endOnOwnConnection(const QString& startupId) = 0;
};

inline constexpr QLatin1String kStartupFeedbackPlugin("OrvelleStartupFeedback");

}  // namespace orvelle::platform

#define ORVELLE_STARTUP_FEEDBACK_END_IID "app.orvelle.platform.StartupFeedbackEnd/1"
Q_DECLARE_INTERFACE(orvelle::platform::StartupFeedbackEnd, ORVELLE_STARTUP_FEEDBACK_END_IID)
