#include "standard_path_service.h"

#include <QDir>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace orvelle::platform {

QString StandardPathService::supportFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString StandardPathService::libraryFolder() const
{
    // Qt has no name for ~/Library; it is the home folder's "Library" on a Mac. Linux has no
    // such folder, and nothing below it is read there.
    return QDir::homePath() + QStringLiteral("/Library");
}

QString StandardPathService::homeFolder() const
{
    return QDir::homePath();
}

QString StandardPathService::configFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

namespace {

std::vector<char> accountBuffer()
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    return std::vector<char>(size > 0 ? static_cast<size_t>(size) : 16384);
}

}  // namespace

QString StandardPathService::homeFolderOfUser(const QString& userName) const
{
    if (userName.isEmpty())
        return {};
    // The account this session runs as lives where the session says; asking the account
    // database would load its modules into every run for an answer we already have.
    const QString home = QDir::homePath();
    if (userName == qEnvironmentVariable("USER") && home != QDir::rootPath())
        return home;
    std::vector<char> buffer = accountBuffer();
    passwd entry{};
    passwd* found = nullptr;
    const QByteArray name = userName.toLocal8Bit();
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return QString::fromLocal8Bit(found->pw_dir);
}

QString StandardPathService::downloadFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString StandardPathService::currentUserName() const
{
    std::vector<char> buffer = accountBuffer();
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

QString StandardPathService::runtimeFolder() const
{
    // Not QStandardPaths: without XDG_RUNTIME_DIR it creates a folder in /tmp, where no desktop
    // mounts anything. Sessions started without the variable (cron, "sudo -i") still have theirs
    // where logind puts it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStringLiteral("/run/user/%1").arg(getuid()) : runtime;
}

}  // namespace orvelle::platform
