#pragma once

#include "file_channel.h"
#include "main_window.h"
#include "platform/linux/window/session_window.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace orvelle::platform {
class BinaryMessenger;
class PluginRegistry;
}  // namespace orvelle::platform

namespace orvelle::host {

// The host's side of the process: the channel with the files handed over, and the main window,
// made when the core first drives it; on Linux also the session's one window.
class WindowHost {
public:
    // Registers the messenger and the window manager. windowGone runs when the window is gone, by
    // default the end of the process.
    explicit WindowHost(platform::PluginRegistry& registry, std::function<void()> windowGone = {});
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // A window still there goes, before the services that drive it.
    void closeWindow();

    FileChannel& files() { return files_; }
    MainWindow* window() const { return window_; }

    // Registers the session's one window for the core, with this run's request should it go to a
    // window already open. Without a private place to meet in the session every run opens its own.
    void joinSessionWindow(platform::PluginRegistry& registry, platform::WindowRequest request);

    // A later run's request reached this process: its arguments become a hand-over, which the core
    // reads as a command line of its own; its notification click reaches the notification
    // service as a click here would; the window comes to the front.
    void takeRequest(const platform::WindowRequest& request);

    // Whether this run's request went to the session's open window instead of a window of its own.
    bool handedToOpenWindow() const { return session_ && session_->handedOver(); }

private:
    MainWindow* makeWindow();

    std::shared_ptr<platform::BinaryMessenger> messenger_;
    FileChannel files_;
    std::function<void()> windowGone_;
    QPointer<MainWindow> window_;
    std::shared_ptr<platform::SessionWindow> session_;
};

}  // namespace orvelle::host
