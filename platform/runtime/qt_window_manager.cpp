#include "qt_window_manager.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace orvelle::platform {

QtWindowManager::QtWindowManager(std::function<QWidget*()> makeWindow) : makeWindow_(std::move(makeWindow)) {}

QWidget* QtWindowManager::window()
{
    if (!std::exchange(made_, true) && makeWindow_)
        window_ = makeWindow_();
    return window_;
}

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
    // "Ready" is the next turn of the event loop, after the current start-up step has finished;
    // the window is made when it is first driven.
    QTimer::singleShot(0, qApp, std::move(callback));
}

void QtWindowManager::setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible)
{
    // Linux window managers draw their own title bars; the hidden style is a Mac look.
    Q_UNUSED(style);
    Q_UNUSED(windowButtonVisible);
}

QCoro::Task<> QtWindowManager::setMinimumSize(QSize size)
{
    if (QWidget* shown = window())
        shown->setMinimumSize(size);
    co_return;
}

QCoro::Task<> QtWindowManager::setSize(QSize size)
{
    if (QWidget* shown = window())
        shown->resize(size);
    co_return;
}

QCoro::Task<> QtWindowManager::center()
{
    QWidget* shown = window();
    if (!shown)
        co_return;
    QScreen* screen = shown->screen() ? shown->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        co_return;
    QRect frame = shown->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    shown->move(frame.topLeft());
}

QCoro::Task<> QtWindowManager::show()
{
    if (QWidget* shown = window()) {
#if QT_CONFIG(accessibility)
        // The host's event loop leaves this to the first window that is shown.
        static bool announced = false;
        if (!std::exchange(announced, true))
            QAccessible::setRootObject(qApp);
#endif
        shown->show();
    }
    co_return;
}

QCoro::Task<> QtWindowManager::focus()
{
    if (QWidget* shown = window()) {
        shown->raise();
        shown->activateWindow();
    }
    co_return;
}

QCoro::Task<> QtWindowManager::setPreventClose(bool)
{
    // Nothing here holds a close back: the window closes when the user closes it.
    co_return;
}

QCoro::Task<> QtWindowManager::setSkipTaskbar(bool skip)
{
    // Changing the flag re-creates the native window; only do it when it really changes.
    QWidget* shown = window();
    if (shown && shown->windowFlags().testFlag(Qt::Tool) != skip)
        shown->setWindowFlag(Qt::Tool, skip);
    co_return;
}

void QtWindowManager::setContent(QWidget* content)
{
    QWidget* shown = window();
    if (auto* main = qobject_cast<QMainWindow*>(shown))
        main->setCentralWidget(content);
    else if (shown)
        content->setParent(shown);
    else
        delete content;  // no window to show it in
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
