#include "text_styles.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace orvelle::ui {

void applyTextStyle(QWidget* widget, TextStyle style)
{
    QFont font = QApplication::font();
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    switch (style) {
        case TextStyle::pageTitle:
            font.setPointSizeF(base * 1.6);
            font.setWeight(QFont::DemiBold);
            break;
        case TextStyle::subtitle:
            font.setPointSizeF(base * 1.1);
            font.setWeight(QFont::DemiBold);
            break;
        case TextStyle::body:
            break;
        case TextStyle::caption:
            font.setPointSizeF(base * 0.9);
            widget->setForegroundRole(QPalette::PlaceholderText);
            break;
    }
    widget->setFont(font);
}

}  // namespace orvelle::ui
