#pragma once

#include "core/models/app_state.h"
#include "core/models/app_theme.h"

#include <QObject>

namespace orvelle {

// Carries the user's changes of a setting to the window. The values live in the application
// state's copies; this is the only writer of those copies and of the stored settings after
// start-up. An update with the value already held does nothing. Otherwise the copy changes and
// listeners hear of it at once, while the store persists on its own time: a failed write is
// not looked at, since the copy already serves the rest of the process.
//
// Each declared setting is a property of the same name (settings/setting_list.h): it reads the
// copy, or the setting's default before start-up loaded it, is written through update<Name> and
// announces the new value with <name>Changed. Widgets bind to these properties by name.
class SettingsStateNotifier : public QObject {
    Q_OBJECT
#define ORVELLE_SETTING_PROPERTY(name, Name, Type, Stored, defaultValue) \
    Q_PROPERTY(Type name READ name WRITE update##Name NOTIFY name##Changed)
    ORVELLE_SETTINGS(ORVELLE_SETTING_PROPERTY)
#undef ORVELLE_SETTING_PROPERTY

public:
#define ORVELLE_SETTING_ACCESSORS(name, Name, Type, Stored, defaultValue) \
    Type name() const;                                                    \
    void update##Name(Type value);
    ORVELLE_SETTINGS(ORVELLE_SETTING_ACCESSORS)
#undef ORVELLE_SETTING_ACCESSORS

signals:
#define ORVELLE_SETTING_SIGNAL(name, Name, Type, Stored, defaultValue) void name##Changed(Type value);
    ORVELLE_SETTINGS(ORVELLE_SETTING_SIGNAL)
#undef ORVELLE_SETTING_SIGNAL
    // After any setting's own signal, for listeners that follow them all.
    void changed();
};

// Listened to by the window next to the settings notifier; nothing changes through it yet.
class AppStateNotifier : public QObject {
    Q_OBJECT

signals:
    void changed();
};

}  // namespace orvelle
