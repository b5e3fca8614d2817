#pragma once

#include "core/models/app_state.h"

#include <QString>

#include <optional>

namespace orvelle::l10n {

// The supported locale the run's locale resolves to: its language when the window speaks it
// (English and the translated languages), else English; never a country, since the supported
// locales carry none.
Locale resolveLocale(const std::optional<Locale>& runLocale);

// The window's texts (tr() in the window's classes) and Qt's standard labels (Close, OK, Cancel,
// Delete, ...) in the language, in place of those of an earlier call. English installs nothing: the
// texts in the code are English. Returns whether the window's translation is installed.
bool installWindowTexts(const QString& language);

// Qt's own translations of the standard labels alone, in place of the ones installed before.
// False when there are none for the language (English needs none).
bool installStandardLabels(const QString& language);

// A standard label ("Close", "OK", "Cancel", ...) in Qt's own wording, so that it reads in the
// language of Qt's standard buttons. Our catalogues do not carry these. `qtContext` names the Qt
// class whose translation holds the text ("QLineEdit" for its menu's "Delete").
QString standardLabel(const char* text, const char* qtContext = "QPlatformTheme");

}  // namespace orvelle::l10n
