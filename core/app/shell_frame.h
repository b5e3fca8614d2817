#pragma once

#include <QLabel>
#include <QString>

namespace orvelle::app {

// What the core hands the host's window as its content until the shell with its screens takes
// its place: the product's name, and the screen a notification click asked for.
class ShellFrame : public QLabel {
    Q_OBJECT

public:
    ShellFrame();

    // The screen on show: empty for the first one, "settings" once a click asked for them.
    const QString& selectedScreen() const { return selectedScreen_; }
    void selectScreen(const QString& screen) { selectedScreen_ = screen; }

private:
    QString selectedScreen_;
};

}  // namespace orvelle::app
