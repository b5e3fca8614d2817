// The least any Qt Widgets program does to show a list of fifteen paths: a main window of
// 800x650 holding a list view over a string model, shown, nothing else. The window benchmark
// holds the time to orvelle's first painted frame against this one's.
#include "history_paths.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMainWindow>
#include <QStringListModel>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList paths;
    for (const char* path : orvelle::bench::kHistoryPaths) paths << QDir::home().filePath(QString::fromUtf8(path));
    QStringListModel model(paths);

    QMainWindow window;
    auto* list = new QListView(&window);
    list->setModel(&model);
    window.setCentralWidget(list);
    window.resize(800, 650);
    window.show();
    return QApplication::exec();
}
