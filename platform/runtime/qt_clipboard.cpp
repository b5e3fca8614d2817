#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvelle::platform {

QCoro::Task<> QtClipboard::setText(QString text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    co_return;
}

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

}  // namespace orvelle::platform
