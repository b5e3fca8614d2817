// Showing what a link names, letting the user point to what it could not find, and the
// clipboard.
#include "link.h"

#include "platform/clipboard.h"
#include "platform/file_picker.h"
#include "platform/path_service.h"
#include "platform/platform_profile.h"
#include "platform/runtime/service_registry.h"
#include "core/diagnostics/failure.h"
#include "core/drives/cloud_drive.h"
#include "core/drives/cloud_drive_locator.h"
#include "core/files/background.h"
#include "core/files/file.h"
#include "core/files/file_kind.h"
#include "core/l10n/catalogue.h"
#include "core/storage/history_store.h"
#include "core/diagnostics/logger.h"
#include "core/settings/settings.h"
#include "core/notifications/notifications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace orvelle::link {

namespace {

const QString kDownloadMarker = QStringLiteral("/Downloads/");

// The folder part of a path as the path library gives it: "." for a bare name.
QString dirname(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return trimmed.left(slash);
}

// Any folder named "Downloads" counts, in the path the link named and in the real one; on Linux
// also the desktop's own download folder, which xdg-user-dirs may have localised ("Descargas")
// or moved, and where that folder is a symlink, the folder it leads to. Asked only by the modes
// that protect downloads: finding that folder reads the desktop's configuration.
bool inDownloadFolder(const QString& path, const QString& realPath)
{
    if (path.contains(kDownloadMarker) || realPath.contains(kDownloadMarker))
        return true;
    if (!platform::service<cloud_drive::CloudDriveLocator>()->hasOwnDownloadFolder())
        return false;
    const auto paths = platform::service<platform::PathService>();
    const QString folder = QDir::cleanPath(paths->downloadFolder());
    const QString home = QDir::cleanPath(paths->homeFolder());
    // xdg-user-dirs names the home folder for a download folder that is switched off.
    if (!folder.startsWith(QLatin1Char('/')) || folder == QLatin1String("/") || folder == home)
        return false;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const bool realFolderCounts =
        !realFolder.isEmpty() && realFolder != QLatin1String("/") && realFolder != QFileInfo(home).canonicalFilePath();
    for (const QString& candidate : {QDir::cleanPath(path), realPath}) {
        if (candidate.startsWith(folder + QLatin1Char('/')) ||
            (realFolderCounts && candidate.startsWith(realFolder + QLatin1Char('/'))))
            return true;
    }
    return false;
}

// The folders that stay the user's even inside a system folder (home folders under /var/home,
// a drive or a volume mounted below /run), each also as its real path.
QCoro::Task<QStringList> userPlaces()
{
    const auto paths = platform::service<platform::PathService>();
    QStringList places{paths->homeFolder()};
    auto discovery = cloud_drive::getCloudDrivePaths();
    const CloudDrivePathMap drives = co_await discovery;
    for (const QStringList& roots : drives) places << roots;
    places << platform::service<cloud_drive::CloudDriveLocator>()->mountRoots();
    auto resolving = background::run([places] {
        QStringList withRealPaths = places;
        for (const QString& place : places) {
            const QString real = QFileInfo(place).canonicalFilePath();
            if (!real.isEmpty() && real != place)
                withRealPaths << real;
        }
        return withRealPaths;
    });
    co_return co_await resolving;
}

// Files of the system itself are shown, never opened: a program there is run by name.
QCoro::Task<bool> inSystemFolder(QString realPath)
{
    const QStringList system = platform::service<file::FileActions>()->systemFolders();
    // The user's places are only gathered for the few paths they could rescue.
    if (!file::inSystemFolder(realPath, system, {}))
        co_return false;
    auto gathering = userPlaces();
    const QStringList places = co_await gathering;
    co_return file::inSystemFolder(realPath, system, places);
}

// Whether the file must only be revealed, whatever the user's settings: opening it could run a
// program, and a link comes from someone else.
QCoro::Task<bool> mustOnlyReveal(file::ResolvedTarget target)
{
    auto systemCheck = inSystemFolder(target.realPath);
    if (co_await systemCheck) {
        logInfo(QStringLiteral("System file detected: ") + target.realPath +
                QStringLiteral(". Fallback to open file on system"));
        co_return true;
    }
    auto contentCheck = file::mayRunAsProgram(target);
    if (co_await contentCheck) {
        logInfo(QStringLiteral("Program detected: ") + target.realPath +
                QStringLiteral(". Fallback to open file on system"));
        co_return true;
    }
    co_return false;
}

// The reveal that stands in for opening a file that may not be opened.
QCoro::Task<OpenRemoteUriResult> revealBlocked(QString realPath)
{
    const bool shown = co_await file::openFileOnSystem(realPath);
    co_return OpenRemoteUriResult{shown, false, true, file::basename(realPath)};
}

// A name from a link as a picker shows it: its last component alone, without control or
// formatting characters (line breaks, bidirectional overrides) that could make it read as
// something else, and middle-shortened so that the picker's own words stay visible.
QString plainName(const QString& path)
{
    constexpr qsizetype kMaxLength = 60;
    QString name;
    for (const QChar c : file::basename(path)) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Other_Format && category != QChar::Separator_Line &&
            category != QChar::Separator_Paragraph)
            name += c;
    }
    if (name.size() > kMaxLength) {
        const qsizetype kept = (kMaxLength - 1) / 2;
        name = name.left(kept) + QChar(0x2026) + name.right(kept);
    }
    return name;
}

// The picker's filter for a missing file: its own extension, unless that is one never opened
// directly or holds more than letters and digits (the picker would read it as filter syntax).
QStringList pickerExtensions(const QString& path)
{
    const QString extension = file::extensionOf(path);
    const QString bare = extension.mid(1);
    if (bare.isEmpty() || historyStore->isFileExtensionInList(extension))
        return {};
    for (const QChar c : bare) {
        if (!c.isLetterOrNumber())
            return {};
    }
    return {bare};
}

// Where the picker for a missing target opens: the closest folder of its path that is still
// there, so the user starts next to where the target used to be. A path that is not absolute
// (a drive this machine lacks), or one of which nothing below "/" is left, names no useful
// folder here; the home folder is the neutral start.
QCoro::Task<QString> nearestExistingFolder(QString path)
{
    if (path.startsWith(QLatin1Char('/'))) {
        for (QString folder = dirname(path); folder != QLatin1String("/"); folder = dirname(folder)) {
            if (co_await file::folderExists(folder))
                co_return folder;
        }
    }
    co_return platform::service<platform::PathService>()->homeFolder();
}

}  // namespace

QCoro::Task<> notifyOpenResult(notifications::NotificationCentre& centre, OpenRemoteUriResult result)
{
    if (!result.success)
        co_await centre.showFailedOpenLinkToast();
    else if (result.downloadFallback)
        co_await centre.showForceOverwriteOpenInAppToast();
    else if (result.extensionBlocked)
        co_await centre.showExecutableFileExtensionOpenInAppToast(result.fileName.value_or(QString()));
    else
        co_await centre.showSuccessOpenLinkToast();
}

QCoro::Task<OpenRemoteUriResult> openRemoteUri(notifications::NotificationCentre& centre, QString path, bool inParent)
{
    if (path.isEmpty())
        co_return OpenRemoteUriResult{};
    // Every rule below looks at what the path really leads to; the file manager is shown that.
    const file::ResolvedTarget target = co_await file::resolveTarget(path);
    if (target.kind == file::ResolvedTarget::Kind::missing) {
        const bool shown = co_await file::openFolderOnSystem(path, inParent);
        co_return OpenRemoteUriResult{shown};
    }
    if (target.kind == file::ResolvedTarget::Kind::folder) {
        auto bundleCheck = file::isApplicationBundle(target.realPath);
        if (co_await bundleCheck) {
            logInfo(QStringLiteral("Application bundle detected: ") + target.realPath +
                    QStringLiteral(". Fallback to open file on system"));
            auto reveal = revealBlocked(target.realPath);
            co_return co_await reveal;
        }
        const bool shown = co_await file::openFolderOnSystem(target.realPath, inParent);
        co_return OpenRemoteUriResult{shown};
    }

    const QString filePath = target.realPath;
    // A FIFO, device or socket is no document: an open or a read of it may wait for ever.
    if (target.kind == file::ResolvedTarget::Kind::special) {
        logWarning(QStringLiteral("Not a regular file or folder: ") + filePath +
                   QStringLiteral(". Fallback to open file on system"));
        const bool shown = co_await file::openFileOnSystem(filePath);
        co_return OpenRemoteUriResult{shown};
    }
    const FileOpenType mode = FileOpenTypeExt::fromString(settings::getOpenFilesWith());

    if (mode == FileOpenType::openWithDialog) {
        if (inDownloadFolder(path, filePath)) {
            logInfo(QStringLiteral("openWithDialog in Downloads folder detected. Fallback to open file on system"));
            const bool shown = co_await file::openFileOnSystem(filePath);
            co_return OpenRemoteUriResult{shown, true};
        }
        auto judging = mustOnlyReveal(target);
        if (co_await judging) {
            auto reveal = revealBlocked(filePath);
            co_return co_await reveal;
        }
        // Where no chooser of the desktop answers, a picker asks, in the user's language.
        centre.texts().usePickerTexts();
        const bool opened = co_await file::openFileWithOpenWith(filePath);
        co_return OpenRemoteUriResult{opened};
    }

    if (mode == FileOpenType::openInApp) {
        if (inDownloadFolder(path, filePath) && !settings::getAllowFileOpenInDownloadDirectory()) {
            logInfo(QStringLiteral("openInApp in Downloads folder detected. Fallback to open file on system"));
            const bool shown = co_await file::openFileOnSystem(filePath);
            co_return OpenRemoteUriResult{shown, true};
        }
        bool blocked = historyStore->isFileExtensionInList(file::extensionOf(filePath));
        if (!blocked) {
            auto judging = mustOnlyReveal(target);
            blocked = co_await judging;
        }
        if (blocked) {
            auto reveal = revealBlocked(filePath);
            co_return co_await reveal;
        }
        const file::OpenerAnswer answer = co_await file::openFileInApp(filePath);
        if (answer.done)
            co_return OpenRemoteUriResult{true};
        logWarning(QStringLiteral("openInApp failed with error: ") + answer.error +
                   QStringLiteral(". Fallback to open file on system"));
    }

    const bool shown = co_await file::openFileOnSystem(filePath);
    co_return OpenRemoteUriResult{shown};
}

namespace {

// A folder picker that fails (no portal, no dialog) costs the user this relinking and nothing
// more: it is logged in the pickers' own words, and the request goes on.
failure::Operation folderPickerFailure()
{
    return failure::Operation::worded(QStringLiteral("getDirectoryPath"),
                                      [](const QString& error, const StackTrace& trace) {
                                          return QStringLiteral("getDirectoryPath failed ") + error +
                                                 QLatin1Char(' ') + trace.toString();
                                      });
}

// The folder of a missing target is picked anew, opened and kept as a relinked path.
QCoro::Task<> relinkToPickedFolder(notifications::NotificationCentre& centre,
                                   std::shared_ptr<platform::FilePicker> picker, QString path, QString missing,
                                   bool inParent)
{
    platform::FolderPickerRequest request;
    request.title =
        QCoreApplication::translate("Pickers", "Could not find %1. Please select the folder.").arg(missing);
    request.startFolder = co_await nearestExistingFolder(path);
    const std::optional<QString> chosen = co_await picker->pickFolder(request);
    if (!chosen || chosen->isEmpty()) {
        co_await centre.showFailedOpenLinkToast();
        co_return;
    }
    if (!co_await file::isLocalPath(*chosen))
        co_return;
    const OpenRemoteUriResult result = co_await openRemoteUri(centre, *chosen, inParent);
    if (!result.success) {
        co_await centre.showFailedOpenLinkToast();
        co_return;
    }
    RelinkedPath replacement;
    replacement.src = path;
    replacement.dst = *chosen;
    historyStore->saveRelinkedPath(replacement);
    if (result.downloadFallback)
        co_await centre.showForceOverwriteOpenInAppToast();
    else
        co_await centre.showSuccessOpenLinkToast();
}

// A relinked path gets a new target folder; whether the user picked one.
QCoro::Task<bool> pickNewFolder(notifications::NotificationCentre& centre, RelinkedPath entry)
{
    platform::FolderPickerRequest request;
    centre.texts().usePickerTexts();
    request.title =
        QCoreApplication::translate("Pickers", "Please select new folder for %1").arg(plainName(*entry.src));
    request.startFolder = *entry.dst;
    auto picker = platform::service<platform::FilePicker>();
    const std::optional<QString> chosen = co_await picker->pickFolder(request);
    if (chosen && !chosen->isEmpty() && co_await file::isLocalPath(*chosen)) {
        entry.dst = *chosen;
        historyStore->saveRelinkedPath(entry);
        co_return true;
    }
    co_return false;
}

}  // namespace

QCoro::Task<> pickLocalPathForRemoteUri(notifications::NotificationCentre& centre, QString path, bool inParent)
{
    auto picker = platform::service<platform::FilePicker>();
    const QString folder = dirname(path);
    // The texts come in the user's language, like the notifications.
    centre.texts().usePickerTexts();
    const QString missing = plainName(path);

    if (file::isFile(path)) {
        platform::FilePickerRequest request;
        request.title =
            QCoreApplication::translate("Pickers", "Could not find %1. Please select the file.").arg(missing);
        request.extensions = pickerExtensions(path);
        request.startFolder = co_await nearestExistingFolder(path);
        const std::optional<QString> picked = co_await picker->pickFile(request);
        if (!picked || picked->isEmpty()) {
            co_await centre.showFailedOpenLinkToast();
            co_return;
        }
        if (!co_await file::isLocalPath(*picked))
            co_return;
        const OpenRemoteUriResult result = co_await openRemoteUri(centre, *picked, inParent);
        logInfo(QStringLiteral("openRemoteUri result: ") +
                (result.success ? QStringLiteral("true") : QStringLiteral("false")));
        if (!result.success) {
            co_await centre.showFailedOpenLinkToast();
            co_return;
        }
        RelinkedPath replacement;
        if (file::basename(*picked) == file::basename(path)) {
            replacement.src = folder;
            replacement.dst = dirname(*picked);
        } else {
            replacement.src = path;
            replacement.dst = *picked;
        }
        historyStore->saveRelinkedPath(replacement);
        co_await notifyOpenResult(centre, result);
        co_return;
    }

    QCoro::Task<bool> relinking = failure::guarded(
        folderPickerFailure(), relinkToPickedFolder(centre, std::move(picker), path, missing, inParent),
        failure::Report::none);
    co_await std::move(relinking);
}

QCoro::Task<bool> relinkLocalPathForRemoteUri(notifications::NotificationCentre& centre, RelinkedPath entry)
{
    if (!entry.src || !entry.dst)
        co_return false;
    QCoro::Task<std::optional<bool>> picking =
        failure::guarded(folderPickerFailure(), pickNewFolder(centre, std::move(entry)), failure::Report::none);
    const std::optional<bool> relinked = co_await std::move(picking);
    co_return relinked.value_or(false);
}

QString clipboardText(const QList<UriResult>& list, bool withLocalPath)
{
    QStringList lines;
    for (const UriResult& entry : list)
        lines.append(withLocalPath ? entry.path + QLatin1Char('\t') + entry.link : entry.link);
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<bool> copyRemoteUriToClipboard(QString text)
{
    auto clipboard = platform::service<platform::Clipboard>();
    co_return co_await clipboard->setText(text);
}

QCoro::Task<bool> copyAllRemoteUrisToClipboard(QList<UriResult> list)
{
    QString text = clipboardText(list, appState().copyLocalPathOnMultiLink.value_or(true));
    co_return co_await copyRemoteUriToClipboard(text);
}

}  // namespace orvelle::link
