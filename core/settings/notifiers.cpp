#include "notifiers.h"

#include "core/settings/settings.h"

namespace orvelle {

namespace {

// False when the copy held the value already. The store's answer is not looked at: the copy serves
// the rest of the process either way, and the next start reads whatever the store kept.
template <typename Copy, typename Type, typename Write>
bool take(Copy& copy, const Type& value, Write write)
{
    if (copy == value)
        return false;
    copy = value;
    write(settings::toStored(value));
    return true;
}

}  // namespace

#define ORVELLE_SETTING_ACCESSORS(name, Name, Type, Stored, defaultValue)                            \
    Type SettingsStateNotifier::name() const                                                         \
    {                                                                                                \
        return settings::current(appState().name, settings::fromStored<Type, Stored>(defaultValue)); \
    }                                                                                                \
                                                                                                     \
    void SettingsStateNotifier::update##Name(Type value)                                             \
    {                                                                                                \
        if (!take(appState().name, value, &settings::set##Name))                                     \
            return;                                                                                  \
        emit name##Changed(value);                                                                   \
        emit changed();                                                                              \
    }
ORVELLE_SETTINGS(ORVELLE_SETTING_ACCESSORS)
#undef ORVELLE_SETTING_ACCESSORS

}  // namespace orvelle
