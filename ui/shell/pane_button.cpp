#include "ui/shell/pane_button.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvelle::ui {

namespace {

constexpr int kIconSize = 20;
constexpr int kHeight = 36;
constexpr int kPadding = 10;
constexpr int kGap = 12;
constexpr qreal kRadius = 8;

// A screen's entry is one of the pane's page tabs, the selected one the page shown. As a
// checkable button it would read as a check box whose "Toggle" ticks it without changing the
// page; its one action here is the click, which switches pages as the pointer and keys do.
class PaneEntryAccessible : public QAccessibleWidget {
public:
    explicit PaneEntryAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    // Help and the maker's address are plain buttons; only the screens' entries are tabs. Asked
    // each time: the interface may be made before the pane marks its entries checkable.
    QAccessible::Role role() const override { return button()->isCheckable() ? QAccessible::PageTab : QAccessible::Button; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (button()->isCheckable()) {
            state.selectable = true;
            state.selected = button()->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* paneEntryAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String(PaneButton::staticMetaObject.className()))
        return nullptr;
    auto* button = qobject_cast<PaneButton*>(object);
    return button ? new PaneEntryAccessible(button) : nullptr;
}

}  // namespace

PaneButton::PaneButton(const QIcon& icon, const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    static const bool accessibleAsTab = [] {
        QAccessible::installFactory(paneEntryAccessible);
        return true;
    }();
    Q_UNUSED(accessibleAsTab);
    setIcon(icon);
    setText(text);
    setIconSize(QSize(kIconSize, kIconSize));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PaneButton::sizeHint() const
{
    const int iconPart = icon().isNull() ? 0 : kIconSize + kGap;
    return {kPadding + iconPart + fontMetrics().horizontalAdvance(text()) + kPadding, kHeight};
}

QSize PaneButton::minimumSizeHint() const
{
    return {kPadding * 2 + kIconSize, kHeight};
}

void PaneButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QRectF plate = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);

    // The selection is a tint of the accent, strong enough to find at a glance, light enough
    // that the text on it keeps the window's text colour.
    QColor fill = Qt::transparent;
    if (isChecked()) {
        fill = colours.color(QPalette::Highlight);
        fill.setAlphaF(0.20);
    } else if (hovered_ || isDown()) {
        fill = colours.color(QPalette::WindowText);
        fill.setAlphaF(isDown() ? 0.12 : 0.06);
    }
    if (fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(plate, kRadius, kRadius);
        painter.fillPath(path, fill);
    }
    if (hasFocus() && keyboardFocus_) {
        QPen pen(colours.color(QPalette::Highlight), 1.5);
        painter.setPen(pen);
        painter.drawRoundedRect(plate, kRadius, kRadius);
    }

    int x = kPadding;
    if (!icon().isNull()) {
        const QRect iconRect(x, (height() - kIconSize) / 2, kIconSize, kIconSize);
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += kIconSize + kGap;
    }
    painter.setPen(colours.color(foregroundRole()));
    const QRect textRect(x, 0, width() - x - kPadding, height());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void PaneButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaneButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PaneButton::focusInEvent(QFocusEvent* event)
{
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PaneButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

}  // namespace orvelle::ui
