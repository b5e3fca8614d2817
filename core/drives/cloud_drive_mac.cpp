// Where cloud clients keep their roots on a Mac: the File Provider folders under
// ~/Library/CloudStorage, and the classic Dropbox folder in the home folder. Compiled everywhere,
// so that the layout is tested on every build machine.

#include "cloud_drive_mac.h"

#include "core/diagnostics/failure.h"
#include "core/files/file.h"

namespace orvelle::cloud_drive {

namespace {

QCoro::Task<QString> libraryFolder(std::shared_ptr<platform::PathService> paths)
{
    const QString library = paths->libraryFolder();
    if (library.isEmpty())
        throw std::runtime_error("the library folder is unknown");
    co_return library;
}

}  // namespace

MacCloudDriveLocator::MacCloudDriveLocator(std::shared_ptr<platform::PathService> paths, QString systemRoot)
    : paths_(std::move(paths)), systemRoot_(std::move(systemRoot))
{
}

QCoro::Task<CloudDrivePathMap> MacCloudDriveLocator::findCloudDrives()
{
    CloudDrivePathMap map;

    failure::Operation operation = failure::Operation::worded(
        QStringLiteral("getLibraryDirectory"),
        [](const QString& error, const StackTrace&) { return QStringLiteral("getLibraryDirectory error: ") + error; });
    QCoro::Task<std::optional<QString>> lookingUp =
        failure::guarded(std::move(operation), libraryFolder(paths_), failure::Report::none);
    const std::optional<QString> found = co_await std::move(lookingUp);
    if (!found)
        co_return map;
    QString library = *found;
    while (library.size() > 1 && library.endsWith(QLatin1Char('/'))) library.chop(1);
    const QString home = library.left(std::max<qsizetype>(library.lastIndexOf(QLatin1Char('/')), 1));

    auto listing = file::getAllFolderPaths(library + QStringLiteral("/CloudStorage"));
    const QStringList folders = co_await listing;
    for (const QString& folder : folders) {
        const QString name = file::basename(folder);
        QString key = name.section(QLatin1Char('-'), 0, 0);
        // An empty key would be a prefix of every link and capture them all.
        if (key.isEmpty())
            continue;
        QString root = folder;
        if (key == QLatin1String("Google Drive") || key == QLatin1String("GoogleDrive")) {
            const QString myDrive = folder + QStringLiteral("/My Drive");
            auto probe = file::folderExists(myDrive);
            if (co_await probe)
                root = myDrive;
            key = QStringLiteral("gdrive");
        }
        map[key].append(root);
    }

    if (!map.contains(QStringLiteral("Dropbox"))) {
        const QString homeDropbox = home + QStringLiteral("/Dropbox");
        auto probe = file::folderExists(homeDropbox);
        if (co_await probe)
            map.insert(QStringLiteral("Dropbox"), {homeDropbox});
    }
    co_return map;
}

QString MacCloudDriveLocator::homeFolderOfUser(const QString& username) const
{
    return QStringLiteral("/Users/") + username;
}

QStringList MacCloudDriveLocator::volumeRoots() const
{
    return {systemRoot_ + QStringLiteral("/Volumes")};
}

QStringList MacCloudDriveLocator::mountRoots() const
{
    return {QStringLiteral("/Volumes")};
}

bool MacCloudDriveLocator::hasOwnDownloadFolder() const
{
    return false;
}

}  // namespace orvelle::cloud_drive
