#pragma once

#include "main_window.h"
#include "platform/handover.h"

#include <QPointer>

#if defined(Q_OS_LINUX)
#include "platform/linux/window/session_window.h"
#endif

#include <functional>
#include <memory>

namespace orvelle::platform {
class ServiceRegistry;
}  // namespace orvelle::platform

namespace orvelle::host {

// The host's side of the process: the hand-over of what the system opens the application with,
// and the main window, made when the core first drives it; on Linux also the session's one window.
class WindowHost {
public:
    // Registers the hand-over and the window manager. windowGone runs when the window is gone, by
    // default the end of the process.
    explicit WindowHost(platform::ServiceRegistry& registry, std::function<void()> windowGone = {});
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // A window still there goes, before the services that drive it.
    void closeWindow();

    platform::HandOver& handOver() { return *handOver_; }
    MainWindow* window() const { return window_; }

#if defined(Q_OS_LINUX)
    // Registers the session's one window for the core, with this run's request should it go to a
    // window already open. Without a private place to meet in the session every run opens its own.
    void joinSessionWindow(platform::ServiceRegistry& registry, platform::WindowRequest request);

    // A later run's request reached this process: its arguments become a hand-over, which the core
    // reads as a command line of its own; its notification click reaches the notification
    // service as a click here would; the window comes to the front.
    void takeRequest(const platform::WindowRequest& request);

    // Whether this run's request went to the session's open window instead of a window of its own.
    bool handedToOpenWindow() const { return session_ && session_->handedOver(); }
#endif

private:
    MainWindow* makeWindow();

    // Shared with the registry, where the core finds it; it lives from the start, since the core
    // asks for the start files at once and a headless run never makes the window.
    std::shared_ptr<platform::HandOver> handOver_;
    std::function<void()> windowGone_;
    QPointer<MainWindow> window_;
#if defined(Q_OS_LINUX)
    std::shared_ptr<platform::SessionWindow> session_;
#endif
};

}  // namespace orvelle::host
