#pragma once

#include <QSize>

class QWidget;

namespace orvelle::platform {

// The host's main window as the core drives it. The window stays hidden until the core shows it;
// headless runs never do, and never make it.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    // False when the process runs without a display (the offscreen fallback of a headless run).
    virtual bool canShowWindows() const { return true; }
    // The window's content, made by the core; the window takes it over.
    virtual void setContent(QWidget* content) = 0;
    // The size the user cannot make the window smaller than.
    virtual void setMinimumSize(QSize size) = 0;
    virtual void resize(QSize size) = 0;
    // Places the window in the middle of its screen.
    virtual void center() = 0;
    virtual void show() = 0;
    // Brings the window to the front as the active window.
    virtual void raise() = 0;
    // Closes and destroys the window; the process ends once it is gone.
    virtual void close() = 0;
};

}  // namespace orvelle::platform
