#include "ui/widgets/message_bar.h"

#include "ui/l10n/window_texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

namespace orvelle::ui {

namespace {
constexpr int kMargin = 12;
constexpr int kRadius = 6;
}  // namespace

MessageBar::MessageBar(QWidget* parent, std::chrono::milliseconds duration)
    : QFrame(parent), label_(new QLabel(this)), close_(new QToolButton(this)), timer_(new QTimer(this))
{
    // Drawn like a tooltip: the palette's inverted surface stands apart from any page.
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    label_->setForegroundRole(QPalette::ToolTipText);
    applyTextStyle(label_, TextStyle::body);
    label_->setWordWrap(true);

    close_->setIcon(icon(IconId::Close));
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(16, 16));
    // Qt's own wording, so it reads in the language of Qt's other standard buttons.
    const QString closeText = l10n::standardLabel("Close");
    close_->setToolTip(closeText);
    close_->setAccessibleName(closeText);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, 6, 6, 6);
    layout->addWidget(label_, 1);
    layout->addWidget(close_, 0, Qt::AlignVCenter);

    timer_->setSingleShot(true);
    timer_->setInterval(duration);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    connect(close_, &QToolButton::clicked, this, [this] {
        timer_->stop();
        hide();
    });

    parent->installEventFilter(this);
    QWidget::hide();
}

void MessageBar::show(const QString& text)
{
    label_->setText(text);
    place();
    raise();
    QWidget::show();
    timer_->start();
}

QString MessageBar::text() const
{
    return label_->text();
}

void MessageBar::place()
{
    const QWidget* owner = parentWidget();
    const int width = owner->width() - 2 * kMargin;
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry(kMargin, owner->height() - height - kMargin, width, height);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        place();
    return QFrame::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent*)
{
    paintPanel(*this, kRadius, QPalette::ToolTipBase, QPalette::Mid);
}

}  // namespace orvelle::ui
