#pragma once

#include "core/models/app_state.h"
#include "core/models/data_models.h"
#include "link_codec.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <ostream>

namespace orvelle::notifications {
class NotificationCentre;
}

namespace orvelle::link {

// What createRemoteUri does not get from its caller, it looks up itself.
struct CreateOptions {
    std::optional<bool> addNameToLink;           // else the setting
    std::optional<CloudDrivePathMap> cloudDrivePathsMap;  // else discovery
    bool saveCreatedLink = false;                // store it in the created-link history
    std::optional<QString> username;             // else the environment, when needed
};

QCoro::Task<QString> createRemoteUri(QString path, bool inParent, CreateOptions options = {});
QCoro::Task<QList<UriResult>> createRemoteUris(QStringList paths);
void saveCreatedRemoteUri(const QString& path, const QString& uri, bool inParent);

struct LocalFromRemoteResult {
    QString localPath;
    bool found = false;
    bool inParent = false;

    bool operator==(const LocalFromRemoteResult&) const = default;
};

struct DriveAdjustResult {
    QString path;
    bool found = false;

    bool operator==(const DriveAdjustResult&) const = default;
};

// Never fails: an unreadable link gives ("", false, false) and a log line.
QCoro::Task<LocalFromRemoteResult> createLocalPathFromRemoteUri(QString link);
// "{user}" at the front becomes this user's home folder, "{username}" anywhere the user name.
QString getUsernameAdjustedPath(const QString& path);
// Paths made on Windows ("C:/...", "//server/share/...") against this machine's volumes.
QCoro::Task<DriveAdjustResult> getDriveAdjustedPath(QString path);
void saveOpenedRemoteUri(const QString& path, const QString& uri, bool inParent);

struct OpenRemoteUriResult {
    bool success = false;
    bool downloadFallback = false;
    bool extensionBlocked = false;
    std::optional<QString> fileName = std::nullopt;

    bool operator==(const OpenRemoteUriResult&) const = default;
};

// Shows the target as the settings say, revealing instead of opening files in a download
// folder or with a blocked extension.
// The centre gives a picker its texts where the settings ask for one.
QCoro::Task<OpenRemoteUriResult> openRemoteUri(notifications::NotificationCentre& centre, QString path, bool inParent);
// The notification that tells the user what openRemoteUri did.
QCoro::Task<> notifyOpenResult(notifications::NotificationCentre& centre, OpenRemoteUriResult result);

// Lets the user point to the target of a link that did not resolve, opens it and remembers
// the choice.
QCoro::Task<> pickLocalPathForRemoteUri(notifications::NotificationCentre& centre, QString path, bool inParent);
// Lets the user choose a new folder for a remembered replacement.
QCoro::Task<bool> relinkLocalPathForRemoteUri(notifications::NotificationCentre& centre, RelinkedPath entry);

// Both answer whether the text reached the clipboard: only then may the user be told it is there.
QCoro::Task<bool> copyRemoteUriToClipboard(QString text);
QCoro::Task<bool> copyAllRemoteUrisToClipboard(QList<UriResult> list);
// The clipboard text for several links: one line each, "path\tlink" or the link alone.
QString clipboardText(const QList<UriResult>& list, bool withLocalPath);

// Readable forms for logs and test failures.
QString toString(const LocalFromRemoteResult& result);
QString toString(const OpenRemoteUriResult& result);
QString toString(const DriveAdjustResult& result);
inline void PrintTo(const LocalFromRemoteResult& result, std::ostream* out) { *out << toString(result).toStdString(); }
inline void PrintTo(const OpenRemoteUriResult& result, std::ostream* out) { *out << toString(result).toStdString(); }
inline void PrintTo(const DriveAdjustResult& result, std::ostream* out) { *out << toString(result).toStdString(); }

}  // namespace orvelle::link
