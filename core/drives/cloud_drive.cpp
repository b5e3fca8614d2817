#include "cloud_drive.h"

#include "app/core.h"
#include "diagnostics/failure.h"
#include "platform/path_service.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"

#include <stdexcept>

namespace orvelle::cloud_drive {

namespace {

Core::CloudDrives& cache()
{
    return Core::current().cloudDrives;
}

bool cached()
{
    const std::optional<CloudDrivePathMap>& paths = cache().paths;
    return paths && !paths->isEmpty();
}

bool isMac()
{
    if (auto profile = platform::ServiceRegistry::instance().find<platform::PlatformProfile>())
        return profile->isMac();
    return platform::PlatformProfile::current().isMac();
}

QCoro::Task<CloudDrivePathMap> discover()
{
    auto discovery = isMac() ? getMacCloudDrivePaths() : getLinuxCloudDrivePaths();
    co_return co_await discovery;
}

// One discovery by this platform's rules; any failure gives an empty map.
QCoro::Task<CloudDrivePathMap> loadCloudDrivePaths()
{
    auto discovery = failure::guarded(QStringLiteral("getCloudDrivePaths"), discover());
    const std::optional<CloudDrivePathMap> found = co_await std::move(discovery);
    CloudDrivePathMap paths = found.value_or(CloudDrivePathMap{});
    co_return paths;
}

}  // namespace

QCoro::Task<CloudDrivePathMap> getCloudDrivePaths()
{
    if (cached()) {
        // A copy: QCoro moves from whatever lvalue it is handed in co_return, which would
        // empty the cache.
        CloudDrivePathMap paths = *cache().paths;
        co_return paths;
    }
    std::optional<QCoro::Task<CloudDrivePathMap>>& ahead = cache().discoveryAhead;
    QCoro::Task<CloudDrivePathMap> discovery = ahead ? std::move(*ahead) : loadCloudDrivePaths();
    ahead.reset();
    CloudDrivePathMap found = co_await discovery;
    if (!found.isEmpty())
        cache().paths = found;
    co_return found;
}

void discoverAhead()
{
    if (!cache().discoveryAhead && !cached())
        cache().discoveryAhead.emplace(loadCloudDrivePaths());
}

QString mapKeyToName(const QString& key)
{
    return key == QLatin1String("gdrive") ? QStringLiteral("Google Drive") : key;
}

std::optional<QString> getEnv()
{
    if (!qEnvironmentVariableIsSet("USER"))
        return std::nullopt;
    return qEnvironmentVariable("USER");
}

QString getUsername()
{
    if (const auto user = getEnv(); user && !user->isEmpty())
        return *user;
    // Launchers, cron and "sudo -i" may start us without USER; the account database still knows
    // whom we run for.
    if (auto paths = platform::ServiceRegistry::instance().find<platform::PathService>()) {
        QString account = paths->currentUserName();
        if (!account.isEmpty())
            return account;
    }
    throw std::runtime_error("Failed to get username from env");
}

QString getUserHomeFolder(const QString& username)
{
    if (isMac())
        return QStringLiteral("/Users/") + username;
    QString home;
    if (auto paths = platform::ServiceRegistry::instance().find<platform::PathService>())
        home = paths->homeFolderOfUser(username);
    if (home.isEmpty())
        home = QStringLiteral("/home/") + username;
    while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
    return home;
}

}  // namespace orvelle::cloud_drive
