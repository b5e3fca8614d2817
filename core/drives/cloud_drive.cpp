#include "cloud_drive.h"

#include "cloud_drive_locator.h"
#include "platform/path_service.h"
#include "platform/runtime/service_registry.h"

#include <stdexcept>

namespace orvelle::cloud_drive {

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
    const auto paths = platform::ServiceRegistry::instance().find<platform::PathService>();
    return getUsername(paths.get());
}

QString getUsername(const platform::PathService* paths)
{
    if (const auto user = getEnv(); user && !user->isEmpty())
        return *user;
    // Launchers, cron and "sudo -i" may start us without USER; the account database still knows
    // whom we run for.
    if (paths) {
        QString account = paths->currentUserName();
        if (!account.isEmpty())
            return account;
    }
    throw std::runtime_error("Failed to get username from env");
}

QString getUserHomeFolder(const QString& username)
{
    return platform::service<CloudDriveLocator>()->homeFolderOfUser(username);
}

}  // namespace orvelle::cloud_drive
