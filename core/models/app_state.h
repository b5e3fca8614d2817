#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvelle {

// Language code and optional country code of the user interface.
struct Locale {
    QString languageCode;
    QString countryCode;  // empty when there is none

    bool operator==(const Locale&) const = default;
};

// What the current request makes the process do. Code switches on the declared order.
enum class AppMode { createLink, resolveLinkSuccess, resolveLinkFail, launchUI, installOrUpdate };

// A one-shot request to the window.
enum class AppAction { none, navigateSettings };

// How a resolved file is opened.
enum class FileOpenType { openInApp, openInExplorer, openWithDialog };

QString toString(AppMode value);    // "AppMode.createLink"
QString toString(AppAction value);  // "AppAction.none"
QString toString(FileOpenType value);  // "FileOpenType.openInApp"

namespace FileOpenTypeExt {
// The stored text of "openFilesWith"; anything but the three exact names reads as openInApp.
FileOpenType fromString(const QString& text);
// The bare value name, as the settings store keeps it.
QString name(FileOpenType value);
}  // namespace FileOpenTypeExt

// One local path of a several-path request and the link made for it.
struct UriResult {
    QString path;
    QString link;

    bool operator==(const UriResult&) const = default;
};

// Drive key ("gdrive", "Dropbox") to this machine's local roots of that drive.
using CloudDrivePathMap = QMap<QString, QStringList>;

// The process-wide application state: one set per process, living as long as it.
struct AppState {
    static inline AppMode appMode = AppMode::launchUI;
    static inline AppAction appAction = AppAction::none;
    static inline QString channel;
    static inline QString macUpdateUrl;
    static inline QString updateUrl;
    static inline CloudDrivePathMap cloudDrivePaths;
    static inline FileOpenType openFilesWith = FileOpenType::openInApp;
    static inline QList<UriResult> pathToUriList;
    static inline bool windowShown = false;
    static inline bool openInParent = false;
    static inline QString createdLinkText;
    static inline int failedPathCount = 0;
    static inline QString resolvedPath;
    static inline std::optional<bool> showNotificationOnCreate;
    static inline std::optional<bool> allowFileOpenInDownloadDirectory;
    static inline std::optional<bool> showNotificationOnOpen;
    static inline std::optional<bool> addNameToLink;
    static inline std::optional<bool> copyLocalPathOnMultiLink;
    static inline std::optional<bool> anonymTelemetry;
    static inline std::optional<Locale> locale;

    // Sets the six request fields back to their initial values; every parse starts with it.
    static void resetRequest();
    // Every field back to its initial value, as at process start.
    static void reset();
};

}  // namespace orvelle
