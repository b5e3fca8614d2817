#include "app_state.h"

#include "orvelle/build_settings.h"
#include "core/diagnostics/updater.h"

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
    case AppAction::navigateCreatedLinks:
        return QStringLiteral("AppAction.navigateCreatedLinks");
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

AppState::AppState()
    : channel(QString::fromUtf8(build::kChannel)),
      macUpdateUrl(updater::composeUpdateUrl(channel)),
      updateUrl(macUpdateUrl)
{
}

}  // namespace orvelle
