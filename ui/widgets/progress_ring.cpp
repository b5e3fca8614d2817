#include "ui/widgets/progress_ring.h"

#include <QPainter>
#include <QVariantAnimation>

namespace orvelle::ui {

ProgressRing::ProgressRing(int diameter, QWidget* parent)
    : QWidget(parent), diameter_(diameter), turn_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("progressRing"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumSize(diameter_, diameter_);
    turn_->setStartValue(0);
    turn_->setEndValue(360);
    turn_->setDuration(1000);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize ProgressRing::sizeHint() const
{
    return {diameter_, diameter_};
}

bool ProgressRing::isSpinning() const
{
    return turn_->state() == QAbstractAnimation::Running;
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(2.0, diameter_ / 10.0);
    const qreal side = diameter_ - stroke;
    const QRectF ring(QPointF((width() - side) / 2.0, (height() - side) / 2.0), QSizeF(side, side));
    QPen pen(palette().color(QPalette::Highlight), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts angles in sixteenths of a degree, counter-clockwise: a quarter-turn gap that
    // moves clockwise reads as progress.
    const int start = -turn_->currentValue().toInt() * 16;
    painter.drawArc(ring, start, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn_->start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    turn_->stop();
    QWidget::hideEvent(event);
}

}  // namespace orvelle::ui
