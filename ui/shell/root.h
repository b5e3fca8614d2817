#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QVBoxLayout;

namespace orvelle::ui {

// The navigation shell: the side pane beside the selected screen, under an empty top bar where
// the window hides its title bar. The selection counts the pane's screens only and starts at the
// first unless the maker says otherwise; nothing keeps it between runs.
class Root : public QWidget {
    Q_OBJECT

public:
    // Makes the screen of a selection index; the shell owns and replaces it.
    using ScreenMaker = std::function<QWidget*(int index)>;

    // The top bar's height: a hidden title bar keeps the window's buttons there.
    static constexpr int kTopBarHeight = 32;

    // The pane's texts are in the language of the window's texts installed at the time. It shows
    // the screen of `selected` first.
    explicit Root(ScreenMaker makeScreen, QWidget* parent = nullptr, int selected = 0);

    int selectedIndex() const { return selected_; }
    QWidget* screen() const { return screen_; }
    // The pane's button for a selection index.
    QAbstractButton* entry(int index) const;

    // Shows the screen of a selection index: the user's pick, or a notification click's. While a
    // dialog of the screen shown is open, the switch waits until it is closed.
    void select(int index);

signals:
    void helpRequested();
    void makerRequested();

private:
    QWidget* buildPane(int topMargin);
    void showSelection();

    ScreenMaker makeScreen_;
    QButtonGroup* entries_ = nullptr;
    QVBoxLayout* screenArea_ = nullptr;
    QWidget* screen_ = nullptr;
    int selected_ = 0;
    int shown_ = -1;
};

}  // namespace orvelle::ui
