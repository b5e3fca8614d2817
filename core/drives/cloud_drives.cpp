#include "cloud_drives.h"

#include "core/diagnostics/failure.h"
#include "platform/runtime/service_registry.h"

namespace orvelle::cloud_drive {

namespace {

QCoro::Task<CloudDrivePathMap> findWith(std::shared_ptr<CloudDriveLocator> locator)
{
    // Looked up inside the discovery, so that a host that registered none is caught and logged
    // where the discovery is asked for.
    if (!locator)
        locator = platform::service<CloudDriveLocator>();
    auto finding = locator->findCloudDrives();
    co_return co_await finding;
}

// One discovery; any failure gives an empty map.
QCoro::Task<CloudDrivePathMap> discoverWith(std::shared_ptr<CloudDriveLocator> locator)
{
    auto discovery = failure::guarded(QStringLiteral("getCloudDrivePaths"), findWith(std::move(locator)));
    const std::optional<CloudDrivePathMap> found = co_await std::move(discovery);
    CloudDrivePathMap paths = found.value_or(CloudDrivePathMap{});
    co_return paths;
}

}  // namespace

CloudDrives::CloudDrives(std::optional<CloudDrivePathMap> known) : CloudDrives(nullptr, std::move(known)) {}

CloudDrives::CloudDrives(std::shared_ptr<CloudDriveLocator> locator, std::optional<CloudDrivePathMap> known)
    : locator_(std::move(locator)), found_(std::move(known))
{
}

bool CloudDrives::haveFound() const
{
    return found_ && !found_->isEmpty();
}

QCoro::Task<CloudDrivePathMap> CloudDrives::discover()
{
    return discoverWith(locator_);
}

QCoro::Task<CloudDrivePathMap> CloudDrives::paths()
{
    if (haveFound()) {
        // A copy: QCoro moves from whatever lvalue it is handed in co_return, which would
        // empty the cache.
        CloudDrivePathMap paths = *found_;
        co_return paths;
    }
    QCoro::Task<CloudDrivePathMap> discovery = ahead_ ? std::move(*ahead_) : discover();
    ahead_.reset();
    CloudDrivePathMap found = co_await discovery;
    if (!found.isEmpty())
        found_ = found;
    co_return found;
}

void CloudDrives::discoverAhead()
{
    if (!ahead_ && !haveFound())
        ahead_.emplace(discover());
}

void CloudDrives::assume(CloudDrivePathMap paths)
{
    found_ = std::move(paths);
}

}  // namespace orvelle::cloud_drive
