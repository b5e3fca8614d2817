#include "ui/widgets/card_button.h"

#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvelle::ui {

namespace {

constexpr int kPadding = 16;
constexpr int kIconSize = 16;
constexpr qreal kRadius = 6;

QColor mixed(const QColor& base, const QColor& towards, qreal amount)
{
    return QColor::fromRgbF(float(base.redF() + (towards.redF() - base.redF()) * amount),
                            float(base.greenF() + (towards.greenF() - base.greenF()) * amount),
                            float(base.blueF() + (towards.blueF() - base.blueF()) * amount));
}

}  // namespace

CardButton::CardButton(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setText(label);
    applyTextStyle(this, TextStyle::body);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

QSize CardButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 3 * kPadding + kIconSize, kHeight};
}

QSize CardButton::minimumSizeHint() const
{
    // A narrow window elides the label rather than widening the page.
    return {2 * kPadding + kIconSize, kHeight};
}

QColor CardButton::background(const QPalette& palette, bool hovered, bool pressed)
{
    // The button colour moved towards the text colour: darker on a light window, lighter on a
    // dark one, so the states read the same way in both themes.
    const QColor rest = palette.color(QPalette::Button);
    const QColor text = palette.color(QPalette::ButtonText);
    if (pressed)
        return mixed(rest, text, 0.12);
    if (hovered)
        return mixed(rest, text, 0.06);
    return rest;
}

void CardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, background(palette(), isEnabled() && underMouse(), isDown()));
    if (showsFocusBorder()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    } else {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.drawPath(shape);
    }

    const QRect iconRect(width() - kPadding - kIconSize, (height() - kIconSize) / 2, kIconSize, kIconSize);
    ui::icon(IconId::Forward).paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    const QRect labelRect(kPadding, 0, iconRect.left() - 2 * kPadding, height());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, labelRect.width()));
}

void CardButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    keyboardFocus_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void CardButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void CardButton::keyPressEvent(QKeyEvent* event)
{
    // Enter works like Space, as on the other boxes the keyboard reaches.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        keyboardFocus_ = true;
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool CardButton::event(QEvent* event)
{
    // A click after keyboard use hides the border again, as everywhere else on the desktop.
    if (event->type() == QEvent::MouseButtonPress)
        keyboardFocus_ = false;
    return QAbstractButton::event(event);
}

}  // namespace orvelle::ui
