#include "ui/widgets/actions_button.h"

#include "ui/theme/icons.h"

#include <QMenu>

namespace orvelle::ui {

ActionsButton::ActionsButton(QWidget* parent) : QToolButton(parent), menu_(new QMenu(this))
{
    // Our own drawing: a theme's gear has no arrow, and the arrow is what says "menu". The menu
    // is not the button's own (setMenu), since Qt would align it to the left edge and add a
    // second arrow.
    setIcon(fallbackIcon(IconId::Actions));
    setIconSize(QSize(24, 24));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &ActionsButton::showActionsMenu);
}

QPoint ActionsButton::menuPosition() const
{
    const int menuWidth = menu_->sizeHint().width();
    return mapToGlobal(QPoint((width() - menuWidth) / 2, height()));
}

void ActionsButton::showActionsMenu()
{
    // popup() keeps the menu on the screen where the centred spot would leave it.
    menu_->popup(menuPosition());
}

}  // namespace orvelle::ui
