#pragma once

#include "cloud_drive_locator.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvelle::cloud_drive {

// This machine's cloud drives as a run knows them: the first non-empty discovery is kept for the
// rest of the run; while nothing is found, each lookup looks again. Finding them reads client
// configurations and lists folders, so a run that will make links starts early.
class CloudDrives {
public:
    // Discovers with the locator the host registered, looked up when a discovery starts; known,
    // when given, is taken as found instead.
    explicit CloudDrives(std::optional<CloudDrivePathMap> known = std::nullopt);
    explicit CloudDrives(std::shared_ptr<CloudDriveLocator> locator,
                         std::optional<CloudDrivePathMap> known = std::nullopt);
    CloudDrives(const CloudDrives&) = delete;
    CloudDrives& operator=(const CloudDrives&) = delete;

    // The drives found; never throws: a failed discovery is logged and answers an empty map.
    QCoro::Task<CloudDrivePathMap> paths();

    // Starts a discovery now, off the event loop: the next paths() takes its result instead of
    // looking again.
    void discoverAhead();

    // Takes these as found, as a run told its drives does; an empty map is nothing found.
    void assume(CloudDrivePathMap paths);

private:
    bool haveFound() const;
    QCoro::Task<CloudDrivePathMap> discover();

    std::shared_ptr<CloudDriveLocator> locator_;
    // The first non-empty discovery.
    std::optional<CloudDrivePathMap> found_;
    // A discovery started ahead, taken by the next lookup.
    std::optional<QCoro::Task<CloudDrivePathMap>> ahead_;
};

}  // namespace orvelle::cloud_drive
