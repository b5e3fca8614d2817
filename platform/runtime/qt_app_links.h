#pragma once

#include "platform/app_links.h"

#include <QStringList>
#include <QUrl>

namespace orvelle::platform {

// Links with our URL scheme, and web links to the link host, as the system hands them to a
// running Mac application: Qt delivers them either to the URL handler registered for the scheme
// or as file-open events on the application object, depending on its version, so both are taken.
// A file-open event for anything else (a document) goes on untouched.
//
// The first link that arrives before the core asks for its initial link is that link. Every
// other one goes to linkReceived; until somebody listens there it waits, since the core follows
// the links only once its window shows, and a link clicked while it starts would be lost.
class QtAppLinks : public AppLinks {
    Q_OBJECT

public:
    // linkHost: the host of the web links, as the build settings name it. Made after the
    // application object, before its event loop runs.
    explicit QtAppLinks(QString linkHost, QObject* parent = nullptr);
    ~QtAppLinks() override;

    std::optional<QString> initialLink() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Where Qt's URL handler for our scheme delivers.
    void takeUrl(const QUrl& url);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    bool isLink(const QUrl& url) const;
    void deliverWaiting();

    QString linkHost_;
    bool initialAsked_ = false;
    std::optional<QString> initial_;
    QStringList waiting_;
};

}  // namespace orvelle::platform
