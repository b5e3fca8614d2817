#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace orvelle::host {

// What the Mac host hands to the core of the URLs the system opens the application with: the path
// of each file URL, percent escapes decoded and without a trailing slash (as the system reports a
// path), in their order. Any other URL names no document here: a link of our scheme has the path
// "/", a web link "/link", and either would become a request for that folder; links reach the core
// through its links service instead. A file URL without a path is skipped too: an empty text would
// reach the core as a request of its own.
QStringList pathsToHandOver(const QList<QUrl>& urls);

// Opened URLs go on to the application the way Qt passes opened documents on, as one
// QFileOpenEvent each, whether or not the host handed them over: that is also how the links among
// them reach the links service.
void passOnToApplication(const QList<QUrl>& urls);

}  // namespace orvelle::host
