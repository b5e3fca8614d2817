#include "notifiers.h"

#include "settings/settings.h"

namespace orvelle {

void SettingsStateNotifier::updateOpenFilesWith(FileOpenType value)
{
    if (appState().openFilesWith == value)
        return;
    appState().openFilesWith = value;
    settings::setOpenFilesWith(FileOpenTypeExt::name(value));
    emit changed();
}

void SettingsStateNotifier::updateBool(std::optional<bool>& copy, bool value, bool (*write)(bool))
{
    if (copy == value)
        return;
    copy = value;
    write(value);
    emit changed();
}

void SettingsStateNotifier::updateAllowFileOpenInDownloadDirectory(bool value)
{
    updateBool(appState().allowFileOpenInDownloadDirectory, value, &settings::setAllowFileOpenInDownloadDirectory);
}

void SettingsStateNotifier::updateShowNotificationOnCreate(bool value)
{
    updateBool(appState().showNotificationOnCreate, value, &settings::setShowNotificationOnCreate);
}

void SettingsStateNotifier::updateShowNotificationOnOpen(bool value)
{
    updateBool(appState().showNotificationOnOpen, value, &settings::setShowNotificationOnOpen);
}

void SettingsStateNotifier::updateAddNameToLink(bool value)
{
    updateBool(appState().addNameToLink, value, &settings::setAddNameToLink);
}

void SettingsStateNotifier::updateCopyLocalPathOnMultiLink(bool value)
{
    updateBool(appState().copyLocalPathOnMultiLink, value, &settings::setCopyLocalPathOnMultiLink);
}

void SettingsStateNotifier::updateAnonymTelemetry(bool value)
{
    updateBool(appState().anonymTelemetry, value, &settings::setAnonymTelemetry);
}

}  // namespace orvelle
