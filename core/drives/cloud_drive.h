#pragma once

#include "core/models/app_state.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvelle::platform {
class PathService;
}  // namespace orvelle::platform

namespace orvelle::cloud_drive {

// The running core's cloud drives (see CloudDrives): the first non-empty discovery is kept for
// the rest of the process; while nothing is found, each call looks again. Never throws. Defined
// beside the core, which owns them.
QCoro::Task<CloudDrivePathMap> getCloudDrivePaths();

// Starts a discovery now, off the event loop, for a run that will make links: the next
// getCloudDrivePaths takes its result instead of looking again.
void discoverAhead();

// The name shown to the user for a drive key.
QString mapKeyToName(const QString& key);

// The user name: "USER", or where that is not set or empty, the name the account database holds
// for this process's account. Throws std::runtime_error("Failed to get username from env") when
// neither names the user.
QString getUsername();
// The same, asking the given path service (none: only "USER") for the account's name.
QString getUsername(const platform::PathService* paths);

// The raw value of "USER".
std::optional<QString> getEnv();

// The folder the "{user}" placeholder of a link stands for, for this user name, by the registered
// locator's rules: "/Users/<name>" on a Mac; on Linux the account's home folder ("/home/<name>"
// for an unknown account).
QString getUserHomeFolder(const QString& username);

}  // namespace orvelle::cloud_drive
