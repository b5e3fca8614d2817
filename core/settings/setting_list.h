#pragma once

// Every user setting, declared once. Each row is expanded where a setting needs spelling out: the
// store's key constant and its getter and setter (settings/settings.h), the application state's
// copy (models/app_state.h), loading at start-up, and the settings notifier's property with its
// change signal (settings/notifiers.h). Adding a setting is adding a row.
//
// Columns:
//   name     the key in the store, and the name of the copy, of the property and of its signal
//            (<name>Changed)
//   Name     the same, capitalised, for k<Name>, get<Name>, set<Name> and update<Name>
//   Type     what the window and the copy hold
//   Stored   what the store holds: bool or QString
//   default  what the store reads when the key was never written, in the stored form
//
// The rows are in the order start-up loads them. A key written by an earlier version must read
// the same, so name, Stored and default never change once released.
//
// clang-format off
#define ORVELLE_SETTINGS(X)                                                                          \
    X(openFilesWith,                    OpenFilesWith,                    FileOpenType, QString, QString()) \
    X(allowFileOpenInDownloadDirectory, AllowFileOpenInDownloadDirectory, bool,         bool,    false) \
    X(showNotificationOnCreate,         ShowNotificationOnCreate,         bool,         bool,    true)  \
    X(showNotificationOnOpen,           ShowNotificationOnOpen,           bool,         bool,    true)  \
    X(addNameToLink,                    AddNameToLink,                    bool,         bool,    false) \
    X(copyLocalPathOnMultiLink,         CopyLocalPathOnMultiLink,         bool,         bool,    true)  \
    X(anonymTelemetry,                  AnonymTelemetry,                  bool,         bool,    false)

// Settings a user can only put into the store by hand; nothing in the product writes them. They
// take effect as the locale (settings::getLocale), which is what the application state keeps.
//   X(name, Name, Stored, default)
#define ORVELLE_READ_ONLY_SETTINGS(X)                   \
    X(localeLanguage, LocaleLanguage, QString, QString()) \
    X(localeCountry,  LocaleCountry,  QString, QString())
// clang-format on
