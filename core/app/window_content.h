#pragma once

#include <QMetaMethod>
#include <QObject>

#include <functional>

class QWidget;

namespace orvelle {
class Core;
}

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

// What the run with a window (or a test) hands the core it makes: the content, made from what
// the core owns. Without a maker the window stays empty.
using WindowContentMaker = std::function<QWidget*(Core&)>;

}  // namespace orvelle::app
