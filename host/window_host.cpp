#include "window_host.h"

#include "platform/notification_service.h"
#include "platform/runtime/service_registry.h"
#include "platform/runtime/qt_window_manager.h"

#if defined(Q_OS_LINUX)
#include "platform/linux/window/window_activation.h"
#endif

#include <QApplication>

namespace orvelle::host {

WindowHost::WindowHost(platform::ServiceRegistry& registry, std::function<void()> windowGone)
    : handOver_(std::make_shared<platform::HandOver>()),
      windowGone_(windowGone ? std::move(windowGone) : [] { QApplication::exit(0); })
{
    registry.set<platform::HandOver>(handOver_);
    // Made when the core first drives it: a headless run never does, and never pays for it.
    registry.set<platform::WindowManager>(
        std::make_shared<platform::QtWindowManager>([this]() -> QWidget* { return makeWindow(); }));
}

WindowHost::~WindowHost()
{
    closeWindow();
}

void WindowHost::closeWindow()
{
    delete window_.data();
}

MainWindow* WindowHost::makeWindow()
{
    window_ = new MainWindow();
#if defined(Q_OS_LINUX)
    // A closing window takes no more requests of later runs: they find the next window.
    QObject::connect(window_, &MainWindow::closing, [this] {
        if (session_)
            session_->stopAccepting();
    });
#endif
    // Its destruction is the end of the process, also while it was never shown.
    QObject::connect(window_, &QObject::destroyed, [this] {
#if defined(Q_OS_LINUX)
        if (session_)
            session_->stopAccepting();
#endif
        windowGone_();
    });
    return window_;
}

// On a Mac the system gives every application one process; documents and links reach its
// delegate.
#if defined(Q_OS_LINUX)
void WindowHost::joinSessionWindow(platform::ServiceRegistry& registry, platform::WindowRequest request)
{
    std::optional<platform::RendezvousOptions> options = platform::SessionWindow::forThisSession(std::move(request));
    if (!options)
        return;
    auto session = std::make_shared<platform::SessionWindow>(
        std::move(*options), [this](const platform::WindowRequest& arrived) { takeRequest(arrived); });
    session_ = session;
    registry.set<platform::SingleWindow>(session);
}

void WindowHost::takeRequest(const platform::WindowRequest& request)
{
    handOver_->handOver(request.arguments);
    if (request.notificationPayload) {
        if (auto notifications = platform::ServiceRegistry::instance().find<platform::NotificationService>())
            notifications->takeForwardedClick(request.notificationPayload);
    }
    // Either way the start that handed the request over is over, and its launcher hears it here.
    if (window_)
        platform::raiseAndActivate(*window_, request.activationToken);
    else
        platform::endStartupFeedback(request.activationToken);
}
#endif

}  // namespace orvelle::host
