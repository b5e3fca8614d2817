#include "ui/widgets/accent_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace orvelle::ui {

AccentButton::AccentButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QPalette AccentButton::accentPalette(const QPalette& palette)
{
    QPalette accented = palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        accented.setColor(group, QPalette::Button, palette.color(group, QPalette::Highlight));
        accented.setColor(group, QPalette::ButtonText, palette.color(group, QPalette::HighlightedText));
    }
    accented.setColor(QPalette::Disabled, QPalette::Button, palette.color(QPalette::Disabled, QPalette::Highlight));
    return accented;
}

void AccentButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette = accentPalette(palette());
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace orvelle::ui
