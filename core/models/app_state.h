#pragma once

#include "core/settings/setting_list.h"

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

// What a notification click asks of the window: open the settings, or the last created links.
enum class AppAction { none, navigateSettings, navigateCreatedLinks };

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

// How the application state keeps its copy of a setting of this type. A switch has no value until
// start-up loads it; the way of opening files has one from the start, opening with the
// application, which is also what an empty store reads as.
template <typename Type>
struct SettingCopyOf {
    using type = std::optional<Type>;
};
template <>
struct SettingCopyOf<FileOpenType> {
    using type = FileOpenType;
};
template <typename Type>
using SettingCopy = typename SettingCopyOf<Type>::type;

// One local path of a several-path request and the link made for it.
struct UriResult {
    QString path;
    QString link;

    bool operator==(const UriResult&) const = default;
};

// Drive key ("gdrive", "Dropbox") to this machine's local roots of that drive.
using CloudDrivePathMap = QMap<QString, QStringList>;

// The application state: what lives as long as the process (the build facts, the copies of the
// settings the window reads, the cloud drives the window shows, whether it was shown). The running
// core owns the one set; appState() reaches it.
struct AppState {
    AppState();

    // A click's request that came before there was a window to ask; served once the window's
    // content is made.
    AppAction appAction = AppAction::none;
    QString channel;
    QString macUpdateUrl;
    QString updateUrl;
    CloudDrivePathMap cloudDrivePaths;
    bool windowShown = false;
    // The copies of the settings, one per declared setting. The settings notifier is their only
    // writer after start-up.
#define ORVELLE_SETTING_COPY(name, Name, Type, Stored, defaultValue) SettingCopy<Type> name{};
    ORVELLE_SETTINGS(ORVELLE_SETTING_COPY)
#undef ORVELLE_SETTING_COPY
    std::optional<Locale> locale;
};

// The running core's application state; there is none without a core.
AppState& appState();

// One request as the parse reads it from its arguments, with the first half of its work done:
// the mode it selects and what the mode handling needs to finish it. Each parse makes a new one,
// so a request never sees what an earlier one left.
struct Request {
    AppMode appMode = AppMode::launchUI;
    // A several-path request: each path found and its link, sorted by path.
    QList<UriResult> pathToUriList;
    bool openInParent = false;
    // A one-path request: its link; empty when none could be made.
    QString createdLinkText;
    // A several-path request: the paths that got no link.
    int failedPathCount = 0;
    // A link request: the local path the link stands for, found or not.
    QString resolvedPath;
};

// What finishing a request came to.
struct RequestOutcome {
    AppMode appMode = AppMode::launchUI;
    // The window is to be shown and the process keeps running.
    bool showWindow = false;
    // What a run started from a terminal says there: the link or links copied, the path opened.
    std::optional<QString> terminalText;
};

}  // namespace orvelle
