#pragma once

#include "file_channel.h"

#include <QMainWindow>

namespace orvelle::host {

// The application's one window. It is made when the core first needs it, which a headless run
// never does, and stays hidden until the core shows it; the core sets its content through the
// window manager. Its channel part, the files handed over, lives from the start (FileChannel).
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(FileChannel& files);

    const std::optional<QStringList>& currentFiles() const { return files_.currentFiles(); }
    void openFiles(const QStringList& files) { files_.openFiles(files); }

signals:
    // The user closed the window: the process ends once the window is gone.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FileChannel& files_;
};

}  // namespace orvelle::host
