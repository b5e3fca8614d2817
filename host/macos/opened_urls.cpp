#include "opened_urls.h"

#include <QCoreApplication>
#include <QFileOpenEvent>

namespace orvelle::host {

QStringList pathsToHandOver(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        QString path = url.path(QUrl::FullyDecoded);
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void passOnToApplication(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(url));
}

}  // namespace orvelle::host
