#include "ui/widgets/expandable_box.h"

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace orvelle::ui {

namespace {

constexpr int kPadding = 12;
constexpr int kRadius = 8;
constexpr int kChevronSize = 20;

// The header is the box's one control: it takes the focus and answers the pointer and the keys
// a button answers.
class BoxHeader : public QWidget {
public:
    BoxHeader(ExpandableBox* owner) : QWidget(owner), owner_(owner)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            owner_->toggle();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                owner_->toggle();
                return;
            default:
                QWidget::keyPressEvent(event);
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius - 2, kRadius - 2);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    ExpandableBox* owner_;
};

}  // namespace

ExpandableBox::ExpandableBox(QWidget* title, BodyMaker makeBody, QWidget* parent)
    : QFrame(parent), header_(new BoxHeader(this)), chevron_(new QLabel(header_)), makeBody_(std::move(makeBody))
{
    auto* headerLayout = new QHBoxLayout(header_);
    headerLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    headerLayout->setSpacing(kPadding);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(chevron_, 0, Qt::AlignVCenter);
    chevron_->setFixedSize(kChevronSize, kChevronSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    updateChevron();
}

ExpandableBox::ExpandableBox(QWidget* title, QWidget* body, QWidget* parent)
    : ExpandableBox(title, BodyMaker([body] { return body; }), parent)
{
    this->body();
}

QWidget* ExpandableBox::body() const
{
    if (body_)
        return body_;
    auto* frame = new QWidget(const_cast<ExpandableBox*>(this));
    auto* bodyLayout = new QVBoxLayout(frame);
    bodyLayout->setContentsMargins(kPadding, 0, kPadding, kPadding);
    bodyLayout->addWidget(std::exchange(makeBody_, nullptr)());
    frame->setVisible(false);
    static_cast<QVBoxLayout*>(layout())->addWidget(frame);
    body_ = frame;
    return body_;
}

void ExpandableBox::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    body()->setVisible(expanded);
    updateChevron();
    emit expandedChanged(expanded);
}

void ExpandableBox::updateChevron()
{
    const QIcon chevron = icon(expanded_ ? IconId::Collapse : IconId::Expand);
    chevron_->setPixmap(chevron.pixmap(QSize(kChevronSize, kChevronSize), devicePixelRatioF()));
}

void ExpandableBox::changeEvent(QEvent* event)
{
    // The chevron is a pixmap in the palette's text colour: a theme switch paints it again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateChevron();
    QFrame::changeEvent(event);
}

void ExpandableBox::paintEvent(QPaintEvent*)
{
    paintPanel(*this, kRadius, QPalette::Base, QPalette::Midlight);
}

}  // namespace orvelle::ui
