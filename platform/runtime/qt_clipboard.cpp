#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvelle::platform {

QCoro::Task<bool> QtClipboard::setText(QString text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    // Qt says nothing when the system refuses the text; what it reads back is what the
    // system's clipboard holds.
    co_return clipboard->text(QClipboard::Clipboard) == text;
}

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

}  // namespace orvelle::platform
