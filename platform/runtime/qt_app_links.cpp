#include "qt_app_links.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileOpenEvent>
#include <QMetaMethod>

#include <utility>

namespace orvelle::platform {

namespace {

const QString& scheme()
{
    static const QString name = QStringLiteral("orvelle");
    return name;
}

QMetaMethod linkReceivedSignal()
{
    return QMetaMethod::fromSignal(&AppLinks::linkReceived);
}

}  // namespace

QtAppLinks::QtAppLinks(QString linkHost, QObject* parent) : AppLinks(parent), linkHost_(std::move(linkHost))
{
    QCoreApplication::instance()->installEventFilter(this);
    QDesktopServices::setUrlHandler(scheme(), this, "takeUrl");
}

QtAppLinks::~QtAppLinks()
{
    QDesktopServices::unsetUrlHandler(scheme());
}

std::optional<QString> QtAppLinks::initialLink()
{
    initialAsked_ = true;
    return std::exchange(initial_, std::nullopt);
}

bool QtAppLinks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        if (isLink(url)) {
            // Taken here, so that nothing else reads the link as a document: its path is no file's.
            takeUrl(url);
            return true;
        }
    }
    return AppLinks::eventFilter(watched, event);
}

void QtAppLinks::takeUrl(const QUrl& url)
{
    if (!isLink(url))
        return;
    const QString link = url.toString(QUrl::FullyEncoded);
    if (!initialAsked_ && !initial_) {
        initial_ = link;
        return;
    }
    // Behind the ones still waiting, so that links arrive in the order they were clicked.
    if (!waiting_.isEmpty() || !isSignalConnected(linkReceivedSignal())) {
        waiting_.append(link);
        return;
    }
    emit linkReceived(link);
}

void QtAppLinks::connectNotify(const QMetaMethod& signal)
{
    // Not from inside the listener's connect: it may not be ready for a link before that returns.
    if (signal == linkReceivedSignal() && !waiting_.isEmpty())
        QMetaObject::invokeMethod(this, &QtAppLinks::deliverWaiting, Qt::QueuedConnection);
}

bool QtAppLinks::isLink(const QUrl& url) const
{
    if (url.scheme() == scheme())
        return true;
    const QString path = url.path();
    return url.scheme() == QLatin1String("https") && url.host().compare(linkHost_, Qt::CaseInsensitive) == 0 &&
           (path == QLatin1String("/link") || path.startsWith(QLatin1String("/link/")));
}

void QtAppLinks::deliverWaiting()
{
    if (!isSignalConnected(linkReceivedSignal()))
        return;
    for (const QString& link : std::exchange(waiting_, {})) emit linkReceived(link);
}

}  // namespace orvelle::platform
