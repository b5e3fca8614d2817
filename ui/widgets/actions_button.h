#pragma once

#include <QToolButton>

class QMenu;

namespace orvelle::ui {

// A flat button with a gear and a small down arrow that drops its menu down below itself,
// centred under the button. Callers add their actions to menu().
class ActionsButton : public QToolButton {
    Q_OBJECT

public:
    explicit ActionsButton(QWidget* parent = nullptr);

    QMenu* actionsMenu() const { return menu_; }

    // Where the menu's top left corner goes, in global coordinates: right below the button,
    // its centre under the button's centre.
    QPoint menuPosition() const;

    void showActionsMenu();

private:
    QMenu* menu_;
};

}  // namespace orvelle::ui
