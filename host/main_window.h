#pragma once

#include <QMainWindow>

namespace orvelle::host {

// The application's one window. It is made when the core first needs it, which a headless run
// never does, and stays hidden until the core shows it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow()
    {
        setWindowTitle(QStringLiteral("Orvelle"));
        // Closed by the user, it goes, and with it the process (the host ends on its destruction).
        setAttribute(Qt::WA_DeleteOnClose);
    }
};

}  // namespace orvelle::host
