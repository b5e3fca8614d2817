#include "app_state.h"

#include "orvelle/build_settings.h"
#include "diagnostics/updater.h"

namespace orvelle {

QString toString(AppMode value)
{
    switch (value) {
    case AppMode::createLink: return QStringLiteral("AppMode.createLink");
    case AppMode::resolveLinkSuccess: return QStringLiteral("AppMode.resolveLinkSuccess");
    case AppMode::resolveLinkFail: return QStringLiteral("AppMode.resolveLinkFail");
    case AppMode::launchUI: return QStringLiteral("AppMode.launchUI");
    case AppMode::installOrUpdate: return QStringLiteral("AppMode.installOrUpdate");
    }
    return {};
}

QString toString(AppAction value)
{
    switch (value) {
    case AppAction::none: return QStringLiteral("AppAction.none");
    case AppAction::navigateSettings: return QStringLiteral("AppAction.navigateSettings");
    }
    return {};
}

QString toString(FileOpenType value)
{
    return QStringLiteral("FileOpenType.") + FileOpenTypeExt::name(value);
}

namespace FileOpenTypeExt {

FileOpenType fromString(const QString& text)
{
    if (text == QLatin1String("openInExplorer"))
        return FileOpenType::openInExplorer;
    if (text == QLatin1String("openWithDialog"))
        return FileOpenType::openWithDialog;
    return FileOpenType::openInApp;
}

QString name(FileOpenType value)
{
    switch (value) {
    case FileOpenType::openInApp: return QStringLiteral("openInApp");
    case FileOpenType::openInExplorer: return QStringLiteral("openInExplorer");
    case FileOpenType::openWithDialog: return QStringLiteral("openWithDialog");
    }
    return {};
}

}  // namespace FileOpenTypeExt

void AppState::resetRequest()
{
    appMode = AppMode::launchUI;
    pathToUriList.clear();
    openInParent = false;
    createdLinkText.clear();
    failedPathCount = 0;
    resolvedPath.clear();
}

void AppState::reset()
{
    resetRequest();
    appAction = AppAction::none;
    channel = QString::fromUtf8(build::kChannel);
    macUpdateUrl = updater::composeUpdateUrl(channel);
    updateUrl = macUpdateUrl;
    cloudDrivePaths.clear();
    openFilesWith = FileOpenType::openInApp;
    windowShown = false;
    showNotificationOnCreate.reset();
    allowFileOpenInDownloadDirectory.reset();
    showNotificationOnOpen.reset();
    addNameToLink.reset();
    copyLocalPathOnMultiLink.reset();
    anonymTelemetry.reset();
    locale.reset();
}

namespace {
// The build facts are fixed for the process; fill them before anyone reads the state.
const bool stateInitialised = (AppState::reset(), true);
}  // namespace

}  // namespace orvelle
