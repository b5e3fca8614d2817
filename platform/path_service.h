#pragma once

#include <QString>

namespace orvelle::platform {

// The folders the operating system assigns to this application and user.
class PathService {
public:
    virtual ~PathService() = default;
    // Per-user application support folder (log, database and outbox live below it).
    virtual QString supportFolder() const = 0;
    // The user's library folder (~/Library on a Mac); cloud clients keep their roots below it.
    virtual QString libraryFolder() const = 0;
    virtual QString homeFolder() const = 0;
    // The user's configuration folder (~/.config on Linux), where desktop clients keep theirs.
    virtual QString configFolder() const = 0;
    // The home folder the account database holds for a user name; empty for an unknown user.
    virtual QString homeFolderOfUser(const QString& userName) const = 0;
    // The user's download folder (on Linux the XDG one, which may be localised or moved).
    virtual QString downloadFolder() const = 0;
    // The name the account database holds for the account this process runs as; empty when it
    // holds none.
    virtual QString currentUserName() const = 0;
    // The user's runtime folder ($XDG_RUNTIME_DIR on Linux), below which the desktop's file
    // manager mounts network shares.
    virtual QString runtimeFolder() const = 0;
};

}  // namespace orvelle::platform
