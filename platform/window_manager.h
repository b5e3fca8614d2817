#pragma once

#include <QCoro/QCoroTask>
#include <QSize>

#include <functional>

class QWidget;

namespace orvelle::platform {

// The host's main window as the core may drive it. The window stays hidden until the core
// shows it; headless runs never do.
class WindowManager {
public:
    enum class TitleBarStyle { normal, hidden };

    virtual ~WindowManager() = default;

    virtual QCoro::Task<> ensureInitialized() = 0;
    // False when the process runs without a display (the offscreen fallback of a headless run).
    virtual bool canShowWindows() const { return true; }
    // Calls back once, on the event loop, when the window can be shown.
    virtual void waitUntilReadyToShow(std::function<void()> callback) = 0;
    virtual void setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible) = 0;
    virtual QCoro::Task<> setMinimumSize(QSize size) = 0;
    virtual QCoro::Task<> setSize(QSize size) = 0;
    virtual QCoro::Task<> center() = 0;
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> focus() = 0;
    virtual QCoro::Task<> setPreventClose(bool prevent) = 0;
    virtual QCoro::Task<> setSkipTaskbar(bool skip) = 0;
    // The window's content, made by the core; the window takes it over.
    virtual void setContent(QWidget* content) = 0;
    // Destroys the window; the process ends when its last window is gone.
    virtual QCoro::Task<> destroy() = 0;
};

}  // namespace orvelle::platform
