#pragma once

#include "platform/window_manager.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace orvelle::platform {

// Drives the host's QMainWindow, which it asks the host to make the first time it needs it.
class QtWindowManager : public WindowManager {
public:
    explicit QtWindowManager(std::function<QWidget*()> makeWindow);

    QCoro::Task<> ensureInitialized() override;
    bool canShowWindows() const override;
    void waitUntilReadyToShow(std::function<void()> callback) override;
    void setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible) override;
    QCoro::Task<> setMinimumSize(QSize size) override;
    QCoro::Task<> setSize(QSize size) override;
    QCoro::Task<> center() override;
    QCoro::Task<> show() override;
    QCoro::Task<> focus() override;
    QCoro::Task<> setPreventClose(bool prevent) override;
    QCoro::Task<> setSkipTaskbar(bool skip) override;
    void setContent(QWidget* content) override;
    QCoro::Task<> destroy() override;

private:
    // The window, made on the first call; none once it is gone.
    QWidget* window();

    std::function<QWidget*()> makeWindow_;
    bool made_ = false;
    QPointer<QWidget> window_;
};

}  // namespace orvelle::platform
