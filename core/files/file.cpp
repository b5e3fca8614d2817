#include "file.h"

#include "background.h"
#include "core/drives/cloud_drive_locator.h"
#include "core/diagnostics/failure.h"
#include "core/diagnostics/logger.h"
#include "platform/file_manager.h"
#include "platform/runtime/service_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace orvelle::file {

namespace {

QStringList listFolders(const QString& folder)
{
    namespace fs = std::filesystem;
    QStringList folders;
    const fs::path root(QFile::encodeName(folder).toStdString());
    std::error_code error;
    if (!fs::is_directory(root, error))
        return folders;
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    try {
        for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
            std::error_code typeError;
            // Follows links, as a link to a folder is a folder to the user.
            if (entry.is_directory(typeError))
                folders << prefix + QFile::decodeName(QByteArray::fromStdString(entry.path().filename().native()));
        }
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error("cannot list " + folder.toStdString() + ": " + e.code().message());
    }
    return folders;
}

}  // namespace

void prepareForOpening()
{
    if (auto fileManager = platform::ServiceRegistry::instance().find<platform::FileManager>())
        fileManager->prepare();
}

namespace {

QCoro::Task<bool> probe(QString path, bool (*look)(const QString&))
{
    if (path.isEmpty())
        co_return false;
    auto probing = background::lookAt(path, [path, look] { return look(path); });
    co_return co_await probing;
}

}  // namespace

QCoro::Task<bool> isLocalPath(QString path)
{
    return probe(std::move(path), [](const QString& at) { return QFileInfo::exists(at); });
}

QCoro::Task<bool> folderExists(QString path)
{
    return probe(std::move(path), [](const QString& at) { return QFileInfo(at).isDir(); });
}

bool isFile(const QString& path)
{
    if (path.endsWith(QLatin1Char(':')) || path.endsWith(QLatin1String(":\\")))
        return false;
    return basename(path).lastIndexOf(QLatin1Char('.')) > 0;
}

QString basename(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/')) --end;
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QCoro::Task<QStringList> getAllFolderPaths(QString folder)
{
    auto listing = background::run([folder] { return listFolders(folder); });
    co_return co_await listing;
}

QCoro::Task<QStringList> getVolumeFolders()
{
    const QStringList roots = platform::service<cloud_drive::CloudDriveLocator>()->volumeRoots();
    QStringList volumes;
    for (const QString& root : roots) {
        // One folder we may not read (another account's mounts, root facing a user's gvfs) must
        // not hide the volumes of the others, nor end the search for a link's target.
        try {
            auto listing = getAllFolderPaths(root);
            volumes << co_await listing;
        } catch (const std::exception& e) {
            logWarning(QStringLiteral("Volume root skipped: ") + QString::fromUtf8(e.what()));
        }
    }
    co_return volumes;
}

std::optional<MountedShare> mountedShareOf(const QString& volumeFolder)
{
    const QString name = basename(volumeFolder);
    const QLatin1String type("smb-share:");
    if (!name.startsWith(type))
        return std::nullopt;
    MountedShare mounted;
    for (const QStringView field : QStringView(name).mid(type.size()).split(QLatin1Char(','))) {
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QStringView key = field.left(equals);
        const QString value = QUrl::fromPercentEncoding(field.mid(equals + 1).toUtf8());
        if (key == QLatin1String("server"))
            mounted.server = value;
        else if (key == QLatin1String("share"))
            mounted.share = value;
    }
    if (mounted.server.isEmpty() || mounted.share.isEmpty())
        return std::nullopt;
    return mounted;
}

namespace {

// The three open actions never fail towards their caller: whatever goes wrong is logged in the
// action's own words and answered false.
QCoro::Task<bool> answerFalseOnFailure(QString name, QCoro::Task<bool> action)
{
    failure::Operation operation =
        failure::Operation::worded(name, [name](const QString& error, const StackTrace& trace) {
            return name + QStringLiteral(" error: ") + error + QStringLiteral(", ") + trace.toString();
        });
    QCoro::Task<std::optional<bool>> guarded =
        failure::guarded(std::move(operation), std::move(action), failure::Report::none);
    const std::optional<bool> answer = co_await std::move(guarded);
    co_return answer.value_or(false);
}

// The registered actions, kept alive by the task for as long as the action runs. Looked up
// inside it, so that a host that registered none is caught by the action's guard.
template <class... Arguments>
QCoro::Task<bool> byTheDesktop(QCoro::Task<bool> (FileActions::*action)(Arguments...), Arguments... arguments)
{
    const std::shared_ptr<FileActions> actions = platform::service<FileActions>();
    auto acting = ((*actions).*action)(std::move(arguments)...);
    co_return co_await acting;
}

}  // namespace

QCoro::Task<bool> openFileOnSystem(QString path)
{
    auto guarded = answerFalseOnFailure(QStringLiteral("openFileOnSystem"),
                                        byTheDesktop(&FileActions::openFileOnSystem, std::move(path)));
    co_return co_await guarded;
}

QCoro::Task<bool> openFolderOnSystem(QString path, bool inParent)
{
    auto guarded = answerFalseOnFailure(QStringLiteral("openFolderOnSystem"),
                                        byTheDesktop(&FileActions::openFolderOnSystem, std::move(path), inParent));
    co_return co_await guarded;
}

QCoro::Task<bool> openFileWithOpenWith(QString path)
{
    auto guarded = answerFalseOnFailure(QStringLiteral("openFileWithOpenWith"),
                                        byTheDesktop(&FileActions::openFileWithOpenWith, std::move(path)));
    co_return co_await guarded;
}

QCoro::Task<OpenerAnswer> openFileInApp(QString path)
{
    std::shared_ptr<FileActions> actions;
    try {
        actions = platform::service<FileActions>();
    } catch (const std::exception& e) {
        co_return OpenerAnswer{false, QString::fromUtf8(e.what())};
    }
    auto opening = actions->openFileInApp(std::move(path));
    co_return co_await opening;
}

}  // namespace orvelle::file
