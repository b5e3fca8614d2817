#include "ui/widgets/switch_button.h"

#include "ui/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace orvelle::ui {

namespace {

constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 20;
constexpr int kKnobInset = 3;
constexpr int kFocusRing = 2;

}  // namespace

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const
{
    // Room around the track for the focus ring.
    return {kTrackWidth + 2 * kFocusRing, kTrackHeight + 2 * kFocusRing};
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool on = isChecked();
    const QRectF track = QRectF(0, 0, kTrackWidth, kTrackHeight).translated(
        (width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0);
    const qreal radius = kTrackHeight / 2.0;

    if (hasFocus()) {
        painter.setPen(QPen(colours.color(QPalette::Highlight), kFocusRing));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = track.adjusted(-kFocusRing / 2.0, -kFocusRing / 2.0, kFocusRing / 2.0, kFocusRing / 2.0);
        painter.drawRoundedRect(ring, radius + 1, radius + 1);
    }

    // On: the accent with a light knob where it stands out enough for a control, else the
    // palette's text on the accent. Off: an outline and a knob in the text colour, softened,
    // which read on light and dark cards alike.
    const QColor accent = colours.color(QPalette::Highlight);
    QColor text = colours.color(QPalette::WindowText);
    text.setAlphaF(0.65);
    QColor fill = on ? accent : colours.color(QPalette::Base);
    QColor edge = on ? accent : text;
    QColor knob = on ? (contrastRatio(Qt::white, accent) >= 3.0 ? QColor(Qt::white)
                                                                : colours.color(QPalette::HighlightedText))
                     : text;
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.4);
        edge.setAlphaF(edge.alphaF() * 0.4);
        knob.setAlphaF(knob.alphaF() * 0.4);
    } else if (underMouse() || isDown()) {
        fill = on ? accent.lighter(110) : colours.color(QPalette::AlternateBase);
    }
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const qreal diameter = kTrackHeight - 2 * kKnobInset - (on ? 0 : 2);
    const qreal centreX = on ? track.right() - kKnobInset - (kTrackHeight - 2 * kKnobInset) / 2.0
                             : track.left() + kKnobInset + (kTrackHeight - 2 * kKnobInset) / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(knob);
    painter.drawEllipse(QPointF(centreX, track.center().y()), diameter / 2.0, diameter / 2.0);
}

}  // namespace orvelle::ui
