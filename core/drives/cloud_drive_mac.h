#pragma once

#include "cloud_drive_locator.h"
#include "platform/path_service.h"
#include "platform/platform_profile.h"

#include <memory>

namespace orvelle::cloud_drive {

// A Mac: the File Provider folders under ~/Library/CloudStorage and the classic Dropbox folder,
// home folders under /Users, volumes under /Volumes.
class MacCloudDriveLocator : public CloudDriveLocator {
public:
    // The profile's system root prefixes the fixed system folders read.
    MacCloudDriveLocator(std::shared_ptr<platform::PathService> paths, platform::PlatformProfile profile);

    QCoro::Task<CloudDrivePathMap> findCloudDrives() override;
    QString homeFolderOfUser(const QString& username) const override;
    QStringList volumeRoots() const override;
    QStringList mountRoots() const override;
    bool hasOwnDownloadFolder() const override;

private:
    std::shared_ptr<platform::PathService> paths_;
    platform::PlatformProfile profile_;
};

}  // namespace orvelle::cloud_drive
