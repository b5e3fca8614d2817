#include "notifiers.h"

#include "settings/settings.h"

namespace orvelle {

void SettingsStateNotifier::updateOpenFilesWith(FileOpenType value)
{
    if (AppState::openFilesWith == value)
        return;
    AppState::openFilesWith = value;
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
    updateBool(AppState::allowFileOpenInDownloadDirectory, value, &settings::setAllowFileOpenInDownloadDirectory);
}

void SettingsStateNotifier::updateShowNotificationOnCreate(bool value)
{
    updateBool(AppState::showNotificationOnCreate, value, &settings::setShowNotificationOnCreate);
}

void SettingsStateNotifier::updateShowNotificationOnOpen(bool value)
{
    updateBool(AppState::showNotificationOnOpen, value, &settings::setShowNotificationOnOpen);
}

void SettingsStateNotifier::updateAddNameToLink(bool value)
{
    updateBool(AppState::addNameToLink, value, &settings::setAddNameToLink);
}

void SettingsStateNotifier::updateCopyLocalPathOnMultiLink(bool value)
{
    updateBool(AppState::copyLocalPathOnMultiLink, value, &settings::setCopyLocalPathOnMultiLink);
}

void SettingsStateNotifier::updateAnonymTelemetry(bool value)
{
    updateBool(AppState::anonymTelemetry, value, &settings::setAnonymTelemetry);
}

}  // namespace orvelle
