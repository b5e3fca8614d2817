#pragma once

#include "cloud_drive_locator.h"
#include "platform/path_service.h"

#include <memory>

namespace orvelle::cloud_drive {

// A Mac: the File Provider folders under ~/Library/CloudStorage and the classic Dropbox folder,
// home folders under /Users, volumes under /Volumes.
class MacCloudDriveLocator : public CloudDriveLocator {
public:
    // systemRoot prefixes the fixed system folders read (see PlatformProfile::systemRoot).
    MacCloudDriveLocator(std::shared_ptr<platform::PathService> paths, QString systemRoot);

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
