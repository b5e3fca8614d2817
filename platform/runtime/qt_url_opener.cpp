#include "qt_url_opener.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace orvelle::platform {

namespace {

// Only web addresses: a file or custom-scheme URL here would launch whatever handles it.
bool isWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

}  // namespace

QCoro::Task<bool> QtUrlOpener::canOpenUrl(QUrl url)
{
    if (!isWebAddress(url))
        co_return false;
#if defined(Q_OS_LINUX)
    // Qt hands web addresses on Linux desktops to xdg-open; without it nothing opens them.
    co_return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
#else
    co_return true;
#endif
}

QCoro::Task<bool> QtUrlOpener::openUrl(QUrl url)
{
    if (!isWebAddress(url))
        co_return false;
    co_return QDesktopServices::openUrl(url);
}

}  // namespace orvelle::platform
