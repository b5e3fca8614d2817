#pragma once

#include "file_actions.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvelle::file {

// Existence probes run off the event loop: a path on a network volume may take long to answer.
// True when a file or a folder exists at the path.
QCoro::Task<bool> isLocalPath(QString path);
// True when a folder exists at the path. What else lies at a path: file_kind.h.
QCoro::Task<bool> folderExists(QString path);

// A link is about to be opened: the way to the file manager is prepared while the run works.
void prepareForOpening();

// Whether the path names a file, judged by its name alone: it has an extension and is no
// drive root. No disk access.
bool isFile(const QString& path);

// The last component of the path; a trailing separator is ignored.
QString basename(const QString& path);

// The full paths of the folder's direct sub-folders, in listing order; empty when the folder
// does not exist. A listing error is thrown to the caller.
QCoro::Task<QStringList> getAllFolderPaths(QString folder);

// The folders where this machine mounts removable and network volumes: the sub-folders of the
// registered cloud-drive locator's volume roots (/Volumes on a Mac; /media/<user>,
// /run/media/<user>, /mnt and the file manager's network mounts on Linux). A folder that cannot
// be listed is skipped and logged.
QCoro::Task<QStringList> getVolumeFolders();

// A network share as the file manager mounted it.
struct MountedShare {
    QString server;
    QString share;
};

// The server and share a gvfs mount folder stands for ("smb-share:server=nas,share=team,user=me",
// values percent-escaped); nothing for any other folder.
std::optional<MountedShare> mountedShareOf(const QString& volumeFolder);

// The file actions of the desktop the host registered (see FileActions). None of them throws:
// whatever goes wrong is logged in the action's own words and answered as not done.
QCoro::Task<bool> openFileOnSystem(QString path);
QCoro::Task<bool> openFolderOnSystem(QString path, bool inParent);
QCoro::Task<bool> openFileWithOpenWith(QString path);
// "open" on a Mac, "xdg-open" on Linux.
QCoro::Task<OpenerAnswer> openFileInApp(QString path);

}  // namespace orvelle::file
