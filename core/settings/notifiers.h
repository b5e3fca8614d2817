#pragma once

#include "models/app_state.h"
#include "models/app_theme.h"

#include <QObject>

#include <optional>

namespace orvelle {

// Carries the user's changes of a setting to the window. The values live in the application
// state's copies; this is the only writer of those copies and of the stored settings after
// start-up. An update with the value already held does nothing. Otherwise the copy changes and
// listeners hear of it at once, while the store persists on its own time: a failed write is
// not looked at, since the copy already serves the rest of the process.
class SettingsStateNotifier : public QObject {
    Q_OBJECT

public:
    void updateOpenFilesWith(FileOpenType value);
    void updateAllowFileOpenInDownloadDirectory(bool value);
    void updateShowNotificationOnCreate(bool value);
    void updateShowNotificationOnOpen(bool value);
    void updateAddNameToLink(bool value);
    void updateCopyLocalPathOnMultiLink(bool value);
    void updateAnonymTelemetry(bool value);

signals:
    void changed();

private:
    void updateBool(std::optional<bool>& copy, bool value, bool (*write)(bool));
};

// Listened to by the window next to the settings notifier; nothing changes through it yet.
class AppStateNotifier : public QObject {
    Q_OBJECT

signals:
    void changed();
};

}  // namespace orvelle
