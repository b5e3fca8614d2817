#pragma once

// What a desktop does with a file: a Mac through Finder and "open", a Linux desktop through its
// file manager, its portal and xdg-open. The host registers one of the two; both are compiled
// everywhere, so that both are tested on every build machine.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvelle::file {

// What the system's file opener answered.
struct OpenerAnswer {
    bool done = false;
    // Why not, when not done.
    QString error;
};

// A service asked for only when an action needs it: the portal's chooser and picker bring Qt
// D-Bus, which a run that only reveals a file must not load.
template <class Service>
using ServiceSource = std::function<std::shared_ptr<Service>()>;

class FileActions {
public:
    virtual ~FileActions() = default;

    // Reveals the file in the file manager and brings it to the front. May throw.
    virtual QCoro::Task<bool> openFileOnSystem(QString path) = 0;
    // Shows the folder in the file manager: revealed inside its parent when inParent, opened
    // otherwise. False when no folder exists there. May throw.
    virtual QCoro::Task<bool> openFolderOnSystem(QString path, bool inParent) = 0;
    // Lets the user pick an application and opens the file with it. May throw.
    virtual QCoro::Task<bool> openFileWithOpenWith(QString path) = 0;
    // Opens the file with the application the system associates with it; the path is handed
    // over unchanged as one argument. Never throws.
    virtual QCoro::Task<OpenerAnswer> openFileInApp(QString path) = 0;

    // The folders that hold the system's own programs, libraries, settings and kernel views; a
    // trailing "*" stands for every top-level folder the name begins with.
    virtual QStringList systemFolders() const = 0;
    // The file extensions (with their dot) whose files a link only reveals unless the user takes
    // them off the list: what the desktop runs as a program when asked to open it.
    virtual QStringList defaultBlockedExtensions() const = 0;
};

}  // namespace orvelle::file
