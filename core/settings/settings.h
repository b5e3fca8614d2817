#pragma once

#include "models/app_state.h"

#include <QString>

#include <functional>
#include <stdexcept>

class QSettings;

namespace orvelle {

namespace settings {

// Raised when a key holds a value of another type than its getter expects.
class SettingsTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kOpenFilesWith = "openFilesWith";
inline constexpr const char* kAllowFileOpenInDownloadDirectory = "allowFileOpenInDownloadDirectory";
inline constexpr const char* kShowNotificationOnCreate = "showNotificationOnCreate";
inline constexpr const char* kShowNotificationOnOpen = "showNotificationOnOpen";
inline constexpr const char* kAddNameToLink = "addNameToLink";
inline constexpr const char* kCopyLocalPathOnMultiLink = "copyLocalPathOnMultiLink";
inline constexpr const char* kAnonymTelemetry = "anonymTelemetry";
inline constexpr const char* kLocaleLanguage = "localeLanguage";
inline constexpr const char* kLocaleCountry = "localeCountry";

// The user's preferences store, opened on first use and kept for the process.
QSettings& prefs();

bool getBool(const QString& key, bool defaultValue);
bool setBool(const QString& key, bool value);
QString getString(const QString& key);
bool setString(const QString& key, const QString& value);

QString getOpenFilesWith();
bool setOpenFilesWith(const QString& value);
bool getAllowFileOpenInDownloadDirectory();
bool setAllowFileOpenInDownloadDirectory(bool value);
bool getShowNotificationOnCreate();
bool setShowNotificationOnCreate(bool value);
bool getShowNotificationOnOpen();
bool setShowNotificationOnOpen(bool value);
bool getAddNameToLink();
bool setAddNameToLink(bool value);
bool getCopyLocalPathOnMultiLink();
bool setCopyLocalPathOnMultiLink(bool value);
bool getAnonymTelemetry();
bool setAnonymTelemetry(bool value);
QString getLocaleLanguage();
QString getLocaleCountry();

// The stored language override, else the operating system's locale.
Locale getLocale();

// Points the store at a private INI file, so that tests never touch the user's settings.
void useStoreFile(const QString& iniPath);
// Writes what is pending and closes the store; the next use opens it again. A store left open
// would write itself at process exit, wherever its file was, even into a folder gone by then.
void closeStore();
// Replaces the source of the operating system's locale name (such as "en_US").
void setSystemLocaleNameSource(std::function<QString()> source);

}  // namespace settings

// Fills openFilesWith and the setting copies of the application state from the store, one read
// after the other. A failing store propagates to the caller.
void loadSettings();

}  // namespace orvelle
