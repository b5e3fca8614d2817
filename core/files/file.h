#pragma once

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

// The folders where this machine mounts removable and network volumes: the sub-folders of
// /Volumes on a Mac; of /media/<user>, /run/media/<user>, /mnt and the file manager's network
// mounts (<runtime folder>/gvfs) on Linux. A folder that cannot be listed is skipped and logged.
QCoro::Task<QStringList> getVolumeFolders();

// A network share as the file manager mounted it.
struct MountedShare {
    QString server;
    QString share;
};

// The server and share a gvfs mount folder stands for ("smb-share:server=nas,share=team,user=me",
// values percent-escaped); nothing for any other folder.
std::optional<MountedShare> mountedShareOf(const QString& volumeFolder);

// Reveals the file in the file manager and brings it to the front. Never throws.
QCoro::Task<bool> openFileOnSystem(QString path);
// Shows the folder in the file manager: revealed inside its parent when inParent, opened
// otherwise. False when no folder exists there. Never throws.
QCoro::Task<bool> openFolderOnSystem(QString path, bool inParent);
// Lets the user pick an application and opens the file with it. Never throws.
QCoro::Task<bool> openFileWithOpenWith(QString path);
QCoro::Task<bool> openFileWithOpenWithMac(QString path);
QCoro::Task<bool> openFileWithOpenWithLinux(QString path);

// What the system's file opener answered.
struct OpenerAnswer {
    bool done = false;
    // Why not, when not done.
    QString error;
};

// Opens the file with the application the system associates with it ("open" on a Mac,
// "xdg-open" on Linux); the path is handed over unchanged as one argument. Never throws.
QCoro::Task<OpenerAnswer> openFileInApp(QString path);

}  // namespace orvelle::file
