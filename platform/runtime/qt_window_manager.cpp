#include "qt_window_manager.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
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

bool QtWindowManager::canShowWindows() const
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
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

void QtWindowManager::setMinimumSize(QSize size)
{
    if (QWidget* shown = window())
        shown->setMinimumSize(size);
}

void QtWindowManager::resize(QSize size)
{
    if (QWidget* shown = window())
        shown->resize(size);
}

void QtWindowManager::center()
{
    QWidget* shown = window();
    if (!shown)
        return;
    QScreen* screen = shown->screen() ? shown->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = shown->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    shown->move(frame.topLeft());
}

void QtWindowManager::show()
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
}

void QtWindowManager::raise()
{
    if (QWidget* shown = window()) {
        shown->raise();
        shown->activateWindow();
    }
}

void QtWindowManager::close()
{
    if (window_) {
        window_->close();
        window_->deleteLater();
    }
}

}  // namespace orvelle::platform
