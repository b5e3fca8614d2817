#include "link.h"

#include "core/drives/cloud_drive.h"
#include "core/diagnostics/failure.h"
#include "core/files/file.h"
#include "core/storage/history_store.h"
#include "core/diagnostics/logger.h"
#include "core/diagnostics/reporting.h"
#include "core/settings/settings.h"

#include <QDateTime>
#include <QDir>
#include <QPair>

#include <algorithm>
#include <functional>

namespace orvelle::link {

namespace {

// Only absolute paths are probed: a relative one would be looked up against whatever folder
// the process happens to run in, which is not what any link names.
QCoro::Task<bool> existsHere(QString path)
{
    if (!path.startsWith(QLatin1Char('/')))
        co_return false;
    co_return co_await file::isLocalPath(path);
}

// A link names a place; ".." would let it climb out of the drive or home folder it is mapped
// into, so such links are refused as unreadable.
void rejectParentSegments(const QString& payload)
{
    for (const QStringView segment : QStringView(payload).split(QLatin1Char('/'))) {
        if (segment == QLatin1String(".."))
            throw LinkFormatError("the payload climbs out of its folder with \"..\"");
    }
}

// A link is made, and a target opened, whatever becomes of its history entry: the entry needs
// the disk, which may be full, and the link and the opening do not. A failed entry is logged and
// reported like any failure, and the request goes on.
void keepInHistory(const char* operation, const std::function<void()>& write)
{
    try {
        write();
    } catch (...) {
        failure::note(operation, std::current_exception());
    }
}

void recordOpened(const QString& path, const QString& uri, bool inParent)
{
    keepInHistory("saveOpenedRemoteUri", [&] { saveOpenedRemoteUri(path, uri, inParent); });
}

QString homePrefixFor(const std::optional<QString>& username)
{
    return cloud_drive::getUserHomeFolder(username ? *username : cloud_drive::getUsername());
}

}  // namespace

QCoro::Task<QString> createRemoteUri(QString path, bool inParent, CreateOptions options)
{
    CloudDrivePathMap drives;
    if (options.cloudDrivePathsMap)
        drives = *options.cloudDrivePathsMap;
    else
        drives = co_await cloud_drive::getCloudDrivePaths();

    const std::optional<QString> username = options.username;
    QString portable = toPortablePath(path, drives, [&username] { return homePrefixFor(username); });
    if (inParent)
        portable += QLatin1String(kInParentMarker);

    const bool addName = options.addNameToLink ? *options.addNameToLink : settings::getAddNameToLink();
    QList<QPair<QString, QString>> query;
    if (addName)
        query.append({QStringLiteral("f"), encodeUriComponent(shortenName(displayName(path)))});
    query.append({QStringLiteral("p"), encodePayload(portable)});
    const QString link = buildLink(query);

    if (options.saveCreatedLink)
        keepInHistory("saveCreatedRemoteUri", [&] { saveCreatedRemoteUri(path, link, inParent); });
    co_return link;
}

QCoro::Task<QList<UriResult>> createRemoteUris(QStringList paths)
{
    CreateOptions options;
    options.cloudDrivePathsMap = co_await cloud_drive::getCloudDrivePaths();
    options.username = cloud_drive::getUsername();
    options.addNameToLink = settings::getAddNameToLink();

    QList<UriResult> results;
    for (const QString& path : paths) {
        QString link = co_await createRemoteUri(path, false, options);
        results.append({path, link});
    }
    co_return results;
}

void saveCreatedRemoteUri(const QString& path, const QString& uri, bool inParent)
{
    CreatedLink entry;
    entry.timestamp = QDateTime::currentDateTime();
    entry.srcPath = path;
    entry.createdLink = uri;
    entry.inParent = inParent;
    historyStore->saveCreatedLink(entry);
}

void saveOpenedRemoteUri(const QString& path, const QString& uri, bool inParent)
{
    OpenedLink entry;
    entry.clickedLink = httpsForm(uri);
    entry.timestamp = QDateTime::currentDateTime();
    entry.dstPath = path;
    entry.inParent = inParent;
    historyStore->saveOpenedLink(entry);
}

QString getUsernameAdjustedPath(const QString& path)
{
    const QString name = cloud_drive::getUsername();
    const QString user = QLatin1String(kUserPlaceholder);
    if (path.startsWith(user))
        return cloud_drive::getUserHomeFolder(name) + path.mid(user.size());
    QString adjusted = path;
    adjusted.replace(QLatin1String(kUsernamePlaceholder), name);
    return adjusted;
}

QCoro::Task<DriveAdjustResult> getDriveAdjustedPath(QString path)
{
    // "C:/…" and "//server/…", told apart by hand: a pattern would be compiled for every run.
    const bool isDrivePath = path.size() >= 3 && path.at(0) >= QLatin1Char('A') && path.at(0) <= QLatin1Char('Z') &&
                             path.at(1) == QLatin1Char(':') && path.at(2) == QLatin1Char('/');
    const bool isNetworkPath =
        !isDrivePath && path.startsWith(QLatin1String("//")) && path.indexOf(QLatin1Char('/'), 2) > 2;
    if (!isDrivePath && !isNetworkPath) {
        const bool exists = co_await existsHere(path);
        co_return DriveAdjustResult{path, exists};
    }

    QString rest = path.mid(2);
    if (isDrivePath && co_await existsHere(rest))
        co_return DriveAdjustResult{rest, true};

    QStringList volumes = co_await file::getVolumeFolders();

    if (isNetworkPath) {
        const qsizetype serverEnd = rest.indexOf(QLatin1Char('/'));
        const QString server = rest.left(serverEnd);
        const QString after = rest.mid(serverEnd + 1);
        if (after.isEmpty())
            co_return DriveAdjustResult{rest, false};
        const qsizetype shareEnd = after.indexOf(QLatin1Char('/'));
        const QString share = shareEnd < 0 ? after : after.left(shareEnd);
        rest = shareEnd < 0 ? QString() : after.mid(shareEnd + 1);
        // A share the file manager mounted says which one it is: tried first when it is this one,
        // never when it is another. Next come volumes mounted under the share's own name.
        // Server and share names are not case-sensitive, and gvfs lower-cases them.
        QStringList mounted, named, others;
        for (const QString& volume : std::as_const(volumes)) {
            if (const auto mountedShare = file::mountedShareOf(volume)) {
                if (mountedShare->server.compare(server, Qt::CaseInsensitive) == 0 &&
                    mountedShare->share.compare(share, Qt::CaseInsensitive) == 0)
                    mounted << volume;
            } else {
                (volume.endsWith(share) ? named : others) << volume;
            }
        }
        volumes = mounted + named + others;
    } else if (rest.startsWith(QLatin1Char('/'))) {
        rest.remove(0, 1);
    }

    for (const QString& volume : volumes) {
        const QString candidate = rest.isEmpty() ? volume : QDir::cleanPath(volume + QLatin1Char('/') + rest);
        if (co_await existsHere(candidate))
            co_return DriveAdjustResult{candidate, true};
    }
    co_return DriveAdjustResult{rest, false};
}

namespace {

QCoro::Task<LocalFromRemoteResult> resolve(QString link)
{
    const QHash<QString, QString> query = parseQuery(link);
    if (!query.contains(QStringLiteral("p")))
        co_return LocalFromRemoteResult{};

    QString payload = decodePayload(query.value(QStringLiteral("p")));

    bool inParent = false;
    const qsizetype marker = payload.lastIndexOf(QLatin1String(kInParentMarker));
    if (marker >= 0) {
        payload.truncate(marker);
        inParent = true;
    }
    // Only once the marker is gone is the path the one that gets resolved: "a/..?inp=1" climbs.
    rejectParentSegments(payload);

    if (co_await existsHere(payload)) {
        recordOpened(payload, link, inParent);
        co_return LocalFromRemoteResult{payload, true, inParent};
    }

    std::optional<QString> result;
    const CloudDrivePathMap drives = co_await cloud_drive::getCloudDrivePaths();
    for (auto drive = drives.cbegin(); drive != drives.cend() && !result; ++drive) {
        if (!payload.startsWith(drive.key()))
            continue;
        for (const QString& root : drive.value()) {
            const QString candidate = root + payload.mid(drive.key().size());
            if (co_await existsHere(candidate)) {
                result = candidate;
                break;
            }
        }
    }

    QString path = payload;
    if (!result) {
        path = getUsernameAdjustedPath(payload);
        if (co_await existsHere(path)) {
            result = path;
        } else {
            const DriveAdjustResult adjusted = co_await getDriveAdjustedPath(path);
            if (adjusted.found)
                result = adjusted.path;
        }
    }

    if (!result) {
        QList<QPair<QString, QString>> relinked;  // source and destination
        for (const RelinkedPath& entry : historyStore->relinkPathBox.getAll()) {
            if (!entry.src || !entry.dst)
                throw std::runtime_error("a stored relinked path lacks its src or dst");
            if (path.contains(*entry.src))
                relinked.append({*entry.src, *entry.dst});
        }
        std::stable_sort(relinked.begin(), relinked.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        for (const QPair<QString, QString>& entry : relinked) {
            QString candidate = path;
            candidate.replace(candidate.indexOf(entry.first), entry.first.size(), entry.second);
            if (co_await existsHere(candidate)) {
                recordOpened(candidate, link, inParent);
                co_return LocalFromRemoteResult{candidate, true, inParent};
            }
        }
    }

    if (result) {
        recordOpened(*result, link, inParent);
        co_return LocalFromRemoteResult{*result, true, inParent};
    }
    co_return LocalFromRemoteResult{path, false, inParent};
}

}  // namespace

QString toString(const LocalFromRemoteResult& result)
{
    return QStringLiteral("(\"%1\", found %2, inParent %3)")
        .arg(result.localPath)
        .arg(result.found)
        .arg(result.inParent);
}

QString toString(const OpenRemoteUriResult& result)
{
    return QStringLiteral("(success %1, downloadFallback %2, extensionBlocked %3, fileName %4)")
        .arg(result.success)
        .arg(result.downloadFallback)
        .arg(result.extensionBlocked)
        .arg(result.fileName.value_or(QStringLiteral("none")));
}

QString toString(const DriveAdjustResult& result)
{
    return QStringLiteral("(\"%1\", found %2)").arg(result.path).arg(result.found);
}

QCoro::Task<LocalFromRemoteResult> createLocalPathFromRemoteUri(QString link)
{
    failure::Operation operation = failure::Operation::worded(
        QStringLiteral("createRemoteUri"), [](const QString& error, const StackTrace& trace) {
            return QStringLiteral("createRemoteUri error: ") + error + QStringLiteral(", ") + trace.toString();
        });
    QCoro::Task<std::optional<LocalFromRemoteResult>> resolving =
        failure::guarded(std::move(operation), resolve(link), failure::Report::withoutWaiting);
    const std::optional<LocalFromRemoteResult> resolved = co_await std::move(resolving);
    co_return resolved.value_or(LocalFromRemoteResult{});
}

}  // namespace orvelle::link
