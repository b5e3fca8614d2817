#pragma once

// Where a desktop keeps what a link's path may lead to: the cloud clients' roots, the users' home
// folders and the mounted volumes. The host registers the Mac's or the Linux desktop's; both
// are compiled everywhere, so that both are tested on every build machine.

#include "core/models/app_state.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace orvelle::cloud_drive {

class CloudDriveLocator {
public:
    virtual ~CloudDriveLocator() = default;

    // This machine's cloud drive roots by drive key, as found now. May throw.
    virtual QCoro::Task<CloudDrivePathMap> findCloudDrives() = 0;

    // The folder the "{user}" placeholder of a link stands for, for this user name.
    virtual QString homeFolderOfUser(const QString& username) const = 0;

    // The folders whose sub-folders are this user's mounted removable and network volumes, where
    // a link's target is looked for when it is on no cloud drive.
    virtual QStringList volumeRoots() const = 0;

    // The folders below which volumes are mounted: whatever lies there stays the user's even
    // inside a system folder.
    virtual QStringList mountRoots() const = 0;

    // Whether the desktop names a download folder of its own (which the user may have moved or
    // had localised), counted beside any folder named "Downloads".
    virtual bool hasOwnDownloadFolder() const = 0;
};

}  // namespace orvelle::cloud_drive
