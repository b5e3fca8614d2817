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

    bool canShowWindows() const override;
    void setContent(QWidget* content) override;
    void setMinimumSize(QSize size) override;
    void resize(QSize size) override;
    void center() override;
    void show() override;
    void raise() override;
    void close() override;

private:
    // The window, made on the first call; none once it is gone.
    QWidget* window();

    std::function<QWidget*()> makeWindow_;
    bool made_ = false;
    QPointer<QWidget> window_;
};

}  // namespace orvelle::platform
