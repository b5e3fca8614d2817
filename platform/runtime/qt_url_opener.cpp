#include "qt_url_opener.h"

#include <QDesktopServices>

namespace orvelle::platform {

QCoro::Task<bool> QtUrlOpener::openUrl(QUrl url)
{
    // Only web addresses: a file or custom-scheme URL here would launch whatever handles it.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return false;
    co_return QDesktopServices::openUrl(url);
}

}  // namespace orvelle::platform
