#include "main_window.h"

#include <QCloseEvent>

namespace orvelle::host {

MainWindow::MainWindow()
{
    setWindowTitle(QStringLiteral("Orvelle"));
    // Closed by the user, it goes, and with it the process (the host ends on its destruction).
    setAttribute(Qt::WA_DeleteOnClose);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closing();
}

}  // namespace orvelle::host
