#pragma once

#include <QMainWindow>

namespace orvelle::host {

// The application's one window. It is made when the core first needs it, which a headless run
// never does, and stays hidden until the core shows it; the core sets its content through the
// window manager.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();

signals:
    // The user closed the window: the process ends once the window is gone.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace orvelle::host
