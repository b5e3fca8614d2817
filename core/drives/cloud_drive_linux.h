#pragma once

#include "cloud_drive_locator.h"
#include "platform/path_service.h"

#include <memory>

namespace orvelle::cloud_drive {

// A Linux desktop: the roots its cloud clients' configurations name (Dropbox, the onedrive
// client, Nextcloud, rclone mounts), the account database's home folders, volumes under /media,
// /run/media, /mnt and the file manager's network mounts.
class LinuxCloudDriveLocator : public CloudDriveLocator {
public:
    // systemRoot prefixes the fixed system folders read (see PlatformProfile::systemRoot).
    LinuxCloudDriveLocator(std::shared_ptr<platform::PathService> paths, QString systemRoot);

    QCoro::Task<CloudDrivePathMap> findCloudDrives() override;
    QString homeFolderOfUser(const QString& username) const override;
    QStringList volumeRoots() const override;
    QStringList mountRoots() const override;
    bool hasOwnDownloadFolder() const override;

private:
    std::shared_ptr<platform::PathService> paths_;
    QString systemRoot_;
};

}  // namespace orvelle::cloud_drive
