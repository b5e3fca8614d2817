#pragma once

#include "startup_feedback.h"
#include "x11_startup.h"

#include <QObject>
#include <QString>

#include <optional>

class QEvent;
class QWidget;

namespace orvelle::platform {

// Ends the launcher's startup feedback (its busy cursor, its "starting" entry in the task bar)
// for `startupId` on the X11 display this process uses, as a start that shows no window of its
// own must. Nothing happens, and nothing is asked of the display, without an id or off X11.
void endStartupFeedback(const QString& startupId);

// The startup feedback of this process's own start. Qt ends it when the process shows a window;
// a run that ends without having shown one ends it with finish(). Without an id it watches
// nothing, so that headless runs started from a terminal or a file manager pay nothing for it.
class OwnStartupFeedback : public QObject {
public:
    explicit OwnStartupFeedback(QString startupId);
    ~OwnStartupFeedback() override;
    OwnStartupFeedback(const OwnStartupFeedback&) = delete;
    OwnStartupFeedback& operator=(const OwnStartupFeedback&) = delete;

    // Whether a window of this process was shown, which ended the feedback already.
    bool windowShown() const { return windowShown_; }
    // Ends the feedback unless a window did; once.
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString startupId_;
    bool windowShown_ = false;
};

// Whether a window of this process is on screen: such a process outlives its notifications.
bool anyWindowVisible();

// Brings a shown window back from the task bar, raises it and makes it the active window, with
// the token of the run that asked for it where there is one (the desktop may refuse a window
// that comes to the front without one, and only mark it as asking for attention). On Wayland a
// run without one has the window ask the compositor for a token of its own.
void raiseAndActivate(QWidget& window, const QString& token);

}  // namespace orvelle::platform
