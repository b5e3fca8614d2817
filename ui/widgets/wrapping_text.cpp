#include "ui/widgets/wrapping_text.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace orvelle::ui {

WrappingText::WrappingText(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Reads as text on the page, not as an input field.
    viewport()->setAutoFillBackground(false);
    setBackgroundRole(QPalette::NoRole);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A new line count changes the height the layout must give us.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

void WrappingText::setText(const QString& text)
{
    setPlainText(text);
    updateGeometry();
}

int WrappingText::heightForWidth(int width) const
{
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(font());
    copy->setTextWidth(width - frameWidth() * 2);
    return static_cast<int>(std::ceil(copy->size().height())) + frameWidth() * 2;
}

QSize WrappingText::sizeHint() const
{
    const int width = std::max(minimumSizeHint().width(), this->width());
    return {width, heightForWidth(width)};
}

QSize WrappingText::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("MMM")), fontMetrics().lineSpacing()};
}

}  // namespace orvelle::ui
