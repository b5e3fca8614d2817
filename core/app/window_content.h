#pragma once

#include <QWidget>

#include <functional>

namespace orvelle::app {

// The window's content as the core sees it. The window's library sits on top of the core, so
// the core cannot make it; the host names the maker before the core starts, and the core hands
// what it makes to the window through the window manager.
class WindowContent : public QWidget {
public:
    using QWidget::QWidget;
    // Builds the shell again; a settings request pending in the application state is served now.
    virtual void rebuild() = 0;
};

using WindowContentMaker = std::function<WindowContent*()>;

// Set once by the host (and by tests) before the core runs. Without a maker the window stays
// empty.
void setWindowContentMaker(WindowContentMaker maker);

// The maker the host names: the window's library, loaded from beside the core's own the first
// time a run shows the window, so that no headless run loads it. Throws when it cannot be loaded.
WindowContent* windowContentFromLibrary();

// The function the window's library exports for windowContentFromLibrary.
using MakeWindowContent = WindowContent*();
inline constexpr const char* kMakeWindowContentSymbol = "orvelleMakeWindowContent";

}  // namespace orvelle::app
