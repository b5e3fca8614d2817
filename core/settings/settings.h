#pragma once

#include "core/models/app_state.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

class QSettings;

namespace orvelle {

namespace settings {

// Raised when a key holds a value of another type than its getter expects.
class SettingsTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The keys: kOpenFilesWith, kAnonymTelemetry, ... (settings/setting_list.h).
#define ORVELLE_SETTING_KEY(name, Name, ...) inline constexpr const char* k##Name = #name;
ORVELLE_SETTINGS(ORVELLE_SETTING_KEY)
ORVELLE_READ_ONLY_SETTINGS(ORVELLE_SETTING_KEY)
#undef ORVELLE_SETTING_KEY

// The user's preferences store: the system's place for Orvelle's preferences, or the INI file it is
// made with. Opened on first use, as most runs read a setting or two at most, and written out when
// it goes or the application quits. The core owns the run's store; the functions below reach it.
class Store {
public:
    struct Options {
        // A file of its own in place of the user's preferences, kept in the INI format.
        QString iniPath;
        // The operating system's locale name (such as "en_US"); the system locale's when unset.
        std::function<QString()> systemLocaleName;
    };

    Store();
    explicit Store(Options options);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    QSettings& prefs();
    QString systemLocaleName() const;

private:
    const Options options_;
    std::unique_ptr<QSettings> prefs_;
};

// The running core's store.
Store& store();

// Its preferences, opened on first use and kept for the run.
QSettings& prefs();

bool getBool(const QString& key, bool defaultValue);
bool setBool(const QString& key, bool value);
QString getString(const QString& key);
bool setString(const QString& key, const QString& value);

// getBool and getString, setBool and setString, chosen by the stored type of a declared setting.
template <typename Stored>
Stored get(const QString& key, const Stored& defaultValue);
template <>
bool get<bool>(const QString& key, const bool& defaultValue);
template <>
QString get<QString>(const QString& key, const QString& defaultValue);
template <typename Stored>
bool set(const QString& key, const Stored& value);
template <>
bool set<bool>(const QString& key, const bool& value);
template <>
bool set<QString>(const QString& key, const QString& value);

// A setting's value as the window holds it and as the store keeps it. The way of opening files
// is kept as the bare name of its value; any other text reads as opening with the application.
inline bool toStored(bool value)
{
    return value;
}
inline QString toStored(FileOpenType value)
{
    return FileOpenTypeExt::name(value);
}
template <typename Type, typename Stored>
Type fromStored(const Stored& stored)
{
    if constexpr (std::is_same_v<Type, FileOpenType>)
        return FileOpenTypeExt::fromString(stored);
    else
        return stored;
}

// What the application state's copy holds, or the setting's default while start-up has not
// loaded it.
template <typename Type>
Type current(const std::optional<Type>& copy, const Type& whenUnset)
{
    return copy.value_or(whenUnset);
}
template <typename Type>
Type current(const Type& copy, const Type&)
{
    return copy;
}

// What the store holds now, read and written under each declared key with its default:
// getAddNameToLink(), setAddNameToLink(true), getLocaleLanguage(), ... Headless runs read these
// at the moment they act; the window goes through the settings notifier instead, which keeps
// the application state's copies in step.
#define ORVELLE_SETTING_GETTER(name, Name, Stored, defaultValue) \
    inline Stored get##Name()                                    \
    {                                                            \
        return get<Stored>(k##Name, defaultValue);               \
    }
#define ORVELLE_SETTING_ACCESS(name, Name, Type, Stored, defaultValue) \
    ORVELLE_SETTING_GETTER(name, Name, Stored, defaultValue)           \
    inline bool set##Name(Stored value)                                \
    {                                                                  \
        return set<Stored>(k##Name, value);                            \
    }
ORVELLE_SETTINGS(ORVELLE_SETTING_ACCESS)
ORVELLE_READ_ONLY_SETTINGS(ORVELLE_SETTING_GETTER)
#undef ORVELLE_SETTING_ACCESS
#undef ORVELLE_SETTING_GETTER

// The stored language override, else the operating system's locale.
Locale getLocale();

}  // namespace settings

// Fills the setting copies of the application state and its locale from the store, one read after
// the other. A failing store propagates to the caller.
void loadSettings();

}  // namespace orvelle
