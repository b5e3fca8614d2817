#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace orvelle::host {

// What the Mac host hands to the core of the URLs the system opens the application with: the path
// of each URL that has one, percent escapes decoded and without a trailing slash (as the system
// reports a path), in their order. A URL without a path names no document and is skipped: an empty
// text would reach the core as a request of its own.
QStringList pathsToHandOver(const QList<QUrl>& urls);

// Opened URLs go on to the application the way Qt passes opened documents on, as one
// QFileOpenEvent each, whether or not the host handed them over.
void passOnToApplication(const QList<QUrl>& urls);

}  // namespace orvelle::host
