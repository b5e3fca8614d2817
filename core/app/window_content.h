#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace orvelle::app {

// The core's side of the window's content. The window sits on top of the core, so the core cannot
// make the content, nor include its widgets: the run with a window names the maker before the core
// starts, the core hands what it makes to the window through the window manager, and asks it for a
// new build through this object's signal.
class WindowContentRequests : public QObject {
    Q_OBJECT

signals:
    // A notification click while the window is open: the content builds its shell again, and a
    // settings request pending in the application state is served.
    void rebuildRequested();
};

// The running session's; the content connects to it when it is made.
WindowContentRequests& windowContentRequests();

using WindowContentMaker = std::function<QWidget*()>;

// Set once by the run with a window (and by tests) before the core runs. Without a maker the
// window stays empty.
void setWindowContentMaker(WindowContentMaker maker);

}  // namespace orvelle::app
