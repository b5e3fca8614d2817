#pragma once

#include <QMetaMethod>
#include <QObject>

#include <functional>

class QWidget;

namespace orvelle::app {

// The core's side of the window's content. The window sits on top of the core, so the core cannot
// make the content, nor include its widgets: the run with a window names the maker before the core
// starts, the core hands what it makes to the window through the window manager, and asks it for a
// page through this object's signals.
class WindowContentRequests : public QObject {
    Q_OBJECT

public:
    // Whether a content follows the requests: from when it is made. A click that comes before
    // waits in the application state (appAction), and the content opens on its page.
    bool heard() const { return isSignalConnected(QMetaMethod::fromSignal(&WindowContentRequests::settingsRequested)); }

signals:
    // A notification click asks the open window for the settings (a blocked extension's) or the
    // last created links (a failed copy's).
    void settingsRequested();
    void createdLinksRequested();
};

using WindowContentMaker = std::function<QWidget*()>;

// Set once by the run with a window (and by tests) before the core runs. Without a maker the
// window stays empty.
void setWindowContentMaker(WindowContentMaker maker);

}  // namespace orvelle::app
