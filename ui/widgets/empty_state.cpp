#include "ui/widgets/empty_state.h"

#include "ui/screens/screen_rules.h"
#include "ui/theme/text_styles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

constexpr int kTextGap = 8;

QLabel* centredText(const QString& text, TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    applyTextStyle(label, style);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

}  // namespace

EmptyState::EmptyState(const QString& heading, const QString& explanation, QWidget* parent)
    : QWidget(parent), column_(new QWidget(this))
{
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTextGap);
    layout->addWidget(centredText(heading, TextStyle::subtitle, column_));
    layout->addWidget(centredText(explanation, TextStyle::caption, column_));
}

void EmptyState::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    column_->setGeometry(
        emptyColumnRect(size(), [this](int width) { return column_->layout()->totalHeightForWidth(width); }));
}

}  // namespace orvelle::ui
