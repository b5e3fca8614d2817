// Where Linux cloud clients keep their roots. The drive keys are the ones a Mac uses for the
// same provider, so links travel between the two systems. Compiled everywhere, like the Mac's.

#include "cloud_drive_linux.h"

#include "cloud_drive.h"
#include "core/files/background.h"
#include "platform/local_file_systems.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QRegularExpression>

namespace orvelle::cloud_drive {

namespace {

struct LinuxLayout {
    QString home;
    QString config;
    QString mountTable;
};

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Configuration files are small; a huge one is not a client's.
    return QString::fromUtf8(file.read(4 * 1024 * 1024));
}

// No lines at all for a file that is missing or empty, the common case: nothing is then matched
// against a pattern, which Qt compiles on its first match.
QStringList readLines(const QString& path)
{
    const QString text = readText(path);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

QString expandHome(const QString& path, const QString& home)
{
    if (path == QLatin1String("~"))
        return home;
    if (path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void addRoot(CloudDrivePathMap& map, const QString& key, const QString& root)
{
    QStringList& roots = map[key];
    if (!roots.contains(root))
        roots.append(root);
}

// ~/.dropbox/info.json: {"personal": {"path": ...}, "business": {"path": ...}}
QStringList dropboxRoots(const LinuxLayout& layout)
{
    QStringList roots;
    const QJsonObject accounts =
        QJsonDocument::fromJson(readText(layout.home + QStringLiteral("/.dropbox/info.json")).toUtf8()).object();
    QStringList order{QStringLiteral("personal"), QStringLiteral("business")};
    for (const QString& key : accounts.keys())
        if (!order.contains(key))
            order << key;
    for (const QString& key : order) {
        const QString path =
            withoutTrailingSlash(accounts.value(key).toObject().value(QStringLiteral("path")).toString());
        if (path.startsWith(QLatin1Char('/')) && isFolder(path) && !roots.contains(path))
            roots << path;
    }
    const QString classic = layout.home + QStringLiteral("/Dropbox");
    if (roots.isEmpty() && isFolder(classic))
        roots << classic;
    return roots;
}

// The onedrive client's config: sync_dir = "~/OneDrive"
QStringList oneDriveRoots(const LinuxLayout& layout)
{
    static const QRegularExpression syncDir(QStringLiteral(R"re(^\s*sync_dir\s*=\s*"([^"]*)"\s*$)re"));
    QString configured;
    for (const QString& line : readLines(layout.config + QStringLiteral("/onedrive/config"))) {
        const auto match = syncDir.match(line);
        if (match.hasMatch())
            configured = withoutTrailingSlash(expandHome(match.captured(1).trimmed(), layout.home));
    }
    if (configured.startsWith(QLatin1Char('/')) && isFolder(configured))
        return {configured};
    const QString fallback = layout.home + QStringLiteral("/OneDrive");
    return isFolder(fallback) ? QStringList{fallback} : QStringList{};
}

// nextcloud.cfg, group [Accounts]: 0\Folders\1\localPath=/home/me/Nextcloud/
QStringList nextcloudRoots(const LinuxLayout& layout)
{
    static const QRegularExpression localPath(QStringLiteral(R"(^\d+\\Folders[A-Za-z]*\\\d+\\localPath\s*=\s*(.+)$)"));
    QStringList roots;
    bool inAccounts = false;
    for (const QString& rawLine : readLines(layout.config + QStringLiteral("/Nextcloud/nextcloud.cfg"))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inAccounts = line == QLatin1String("[Accounts]");
            continue;
        }
        const auto match = localPath.match(line);
        if (!inAccounts || !match.hasMatch())
            continue;
        const QString path = withoutTrailingSlash(expandHome(match.captured(1).trimmed(), layout.home));
        if (path.startsWith(QLatin1Char('/')) && isFolder(path) && !roots.contains(path))
            roots << path;
    }
    const QString fallback = layout.home + QStringLiteral("/Nextcloud");
    if (roots.isEmpty() && isFolder(fallback))
        roots << fallback;
    return roots;
}

// rclone.conf: [remote] sections with "type = drive|dropbox|onedrive".
QHash<QString, QString> rcloneRemoteKeys(const LinuxLayout& layout)
{
    static const QHash<QString, QString> keyOfType{{QStringLiteral("drive"), QStringLiteral("gdrive")},
                                                   {QStringLiteral("dropbox"), QStringLiteral("Dropbox")},
                                                   {QStringLiteral("onedrive"), QStringLiteral("OneDrive")}};
    static const QRegularExpression typeLine(QStringLiteral(R"(^type\s*=\s*(\S+)\s*$)"));
    QHash<QString, QString> keys;
    QString remote;
    for (const QString& rawLine : readLines(layout.config + QStringLiteral("/rclone/rclone.conf"))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            remote = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const auto match = typeLine.match(line);
        if (!remote.isEmpty() && match.hasMatch() && keyOfType.contains(match.captured(1)))
            keys.insert(remote, keyOfType.value(match.captured(1)));
    }
    return keys;
}

QString unescapeMountField(const QString& field)
{
    return QString::fromStdString(platform::unescapeMountField(field.toStdString()));
}

// Mounts of a whole rclone remote of a known provider. A mount of a sub-folder of a remote is
// not the drive's root, so paths below it would not match another machine's.
QList<QPair<QString, QString>> rcloneRoots(const LinuxLayout& layout)
{
    QList<QPair<QString, QString>> roots;
    const QHash<QString, QString> keys = rcloneRemoteKeys(layout);
    if (keys.isEmpty())
        return roots;
    for (const QString& line : readLines(layout.mountTable)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 3 || fields.at(2) != QLatin1String("fuse.rclone"))
            continue;
        const QString device = unescapeMountField(fields.at(0));
        const qsizetype colon = device.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString remote = device.left(colon);
        const QString below = device.mid(colon + 1);
        if (!keys.contains(remote) || !(below.isEmpty() || below == QLatin1String("/")))
            continue;
        const QString mountPoint = withoutTrailingSlash(unescapeMountField(fields.at(1)));
        if (isFolder(mountPoint))
            roots.append({keys.value(remote), mountPoint});
    }
    return roots;
}

CloudDrivePathMap discover(const LinuxLayout& layout)
{
    CloudDrivePathMap map;
    for (const QString& root : dropboxRoots(layout)) addRoot(map, QStringLiteral("Dropbox"), root);
    for (const QString& root : oneDriveRoots(layout)) addRoot(map, QStringLiteral("OneDrive"), root);
    for (const QString& root : nextcloudRoots(layout)) addRoot(map, QStringLiteral("Nextcloud"), root);
    for (const auto& [key, root] : rcloneRoots(layout)) addRoot(map, key, root);
    return map;
}

}  // namespace

LinuxCloudDriveLocator::LinuxCloudDriveLocator(std::shared_ptr<platform::PathService> paths, QString systemRoot)
    : paths_(std::move(paths)), systemRoot_(std::move(systemRoot))
{
}

QCoro::Task<CloudDrivePathMap> LinuxCloudDriveLocator::findCloudDrives()
{
    LinuxLayout layout{withoutTrailingSlash(paths_->homeFolder()), withoutTrailingSlash(paths_->configFolder()),
                       systemRoot_ + QStringLiteral("/proc/self/mounts")};
    auto discovery = background::run([layout] { return discover(layout); });
    co_return co_await discovery;
}

QString LinuxCloudDriveLocator::homeFolderOfUser(const QString& username) const
{
    QString home = paths_->homeFolderOfUser(username);
    if (home.isEmpty())
        home = QStringLiteral("/home/") + username;
    return withoutTrailingSlash(home);
}

QStringList LinuxCloudDriveLocator::volumeRoots() const
{
    QStringList roots;
    QString user;
    try {
        user = getUsername(paths_.get());
    } catch (const std::runtime_error&) {
        // Nobody to look for: only the shared mount folders are searched.
    }
    if (!user.isEmpty() && !user.contains(QLatin1Char('/'))) {
        roots << systemRoot_ + QStringLiteral("/media/") + user << systemRoot_ + QStringLiteral("/run/media/") + user;
    }
    roots << systemRoot_ + QStringLiteral("/mnt");
    if (!paths_->runtimeFolder().isEmpty())
        roots << paths_->runtimeFolder() + QStringLiteral("/gvfs");
    return roots;
}

QStringList LinuxCloudDriveLocator::mountRoots() const
{
    QStringList roots{QStringLiteral("/media"), QStringLiteral("/run/media"), QStringLiteral("/mnt")};
    if (!paths_->runtimeFolder().isEmpty())
        roots << paths_->runtimeFolder() + QStringLiteral("/gvfs");
    return roots;
}

bool LinuxCloudDriveLocator::hasOwnDownloadFolder() const
{
    return true;
}

}  // namespace orvelle::cloud_drive
