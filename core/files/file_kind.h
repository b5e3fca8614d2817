#pragma once

// What a path really leads to and what the file there holds. A link comes from someone else,
// so whether its target may be opened is judged by the file itself: where its symlinks end,
// what its content is and how it is marked, never by the name the link gave it.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace orvelle::file {

struct ResolvedTarget {
    enum class Kind { missing, folder, regularFile, special };
    Kind kind = Kind::missing;
    // The canonical path: symlinks followed, "." and ".." gone, "/proc/<pid>/root" undone.
    // Empty when nothing is there (a dangling symlink included).
    QString realPath;
    // Any of the owner's, group's or others' exec bits.
    bool executableBit = false;
};

// Looks at the path off the event loop where it may be slow to answer.
QCoro::Task<ResolvedTarget> resolveTarget(QString path);

// Whether handing the file to the desktop could run it: its content is a program, a script, a
// launcher, an installer or a package, whatever its name; or it carries an exec bit and its
// content is no known document type. The exec bit alone does not make a program: shares and
// USB sticks mark every file executable.
QCoro::Task<bool> mayRunAsProgram(ResolvedTarget target);

// Whether the folder is an application bundle, which a Mac runs when asked to open it.
QCoro::Task<bool> isApplicationBundle(QString folder);

// The extension with its dot (".sh"), taken from the last component with trailing dots and
// blanks ignored, as other systems drop them ("x.sh." and "x.sh " are scripts); empty for a
// name without one (".profile", "README").
QString extensionOf(const QString& path);

// Whether the real path lies inside one of the system folders (FileActions::systemFolders) and
// inside none of the user's places (home folder, drive roots, mounted volumes): those win,
// whatever real path they have.
bool inSystemFolder(const QString& realPath, const QStringList& systemFolders, const QStringList& userPlaces);

// Whether the path is the folder or lies below it.
bool isInside(const QString& path, const QString& folder);

}  // namespace orvelle::file
