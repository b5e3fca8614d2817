#include "qt_window_manager.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace orvelle::platform {

QtWindowManager::QtWindowManager(QWidget* window) : window_(window) {}

QCoro::Task<> QtWindowManager::ensureInitialized()
{
    co_return;
}

bool QtWindowManager::canShowWindows() const
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void QtWindowManager::waitUntilReadyToShow(std::function<void()> callback)
{
    // The window exists from the start; "ready" is the next turn of the event loop, after the
    // current start-up step has finished.
    QTimer::singleShot(0, window_.data(), std::move(callback));
}

void QtWindowManager::setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible)
{
    // Linux window managers draw their own title bars; the hidden style is a Mac look.
    Q_UNUSED(style);
    Q_UNUSED(windowButtonVisible);
}

QCoro::Task<> QtWindowManager::setMinimumSize(QSize size)
{
    if (window_)
        window_->setMinimumSize(size);
    co_return;
}

QCoro::Task<> QtWindowManager::setSize(QSize size)
{
    if (window_)
        window_->resize(size);
    co_return;
}

QCoro::Task<> QtWindowManager::center()
{
    if (!window_)
        co_return;
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        co_return;
    QRect frame = window_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
}

QCoro::Task<> QtWindowManager::show()
{
    if (window_) {
#if QT_CONFIG(accessibility)
        // The host's event loop leaves this to the first window that is shown.
        static bool announced = false;
        if (!std::exchange(announced, true))
            QAccessible::setRootObject(qApp);
#endif
        window_->show();
    }
    co_return;
}

QCoro::Task<> QtWindowManager::focus()
{
    if (window_) {
        window_->raise();
        window_->activateWindow();
    }
    co_return;
}

QCoro::Task<> QtWindowManager::setPreventClose(bool prevent)
{
    preventClose_ = prevent;
    co_return;
}

QCoro::Task<> QtWindowManager::setSkipTaskbar(bool skip)
{
    // Changing the flag re-creates the native window; only do it when it really changes.
    if (window_ && window_->windowFlags().testFlag(Qt::Tool) != skip)
        window_->setWindowFlag(Qt::Tool, skip);
    co_return;
}

QCoro::Task<> QtWindowManager::destroy()
{
    if (window_) {
        window_->close();
        window_->deleteLater();
    }
    co_return;
}

}  // namespace orvelle::platform
