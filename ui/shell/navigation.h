#pragma once

#include "ui/theme/icons.h"

#include <QString>

#include <array>
#include <optional>

namespace orvelle::ui {

// The side pane's entries in display order. Screens carry the index the selection counts in;
// the separator and the two web actions have none.
enum class PaneEntryKind { screen, separator, helpAction, makerAction };
enum class PanePlace { main, footer };

struct PaneEntry {
    PaneEntryKind kind;
    PanePlace place;
    std::optional<int> index;
    std::optional<IconId> icon;
    const char* text;  // English, as the code marks it for translation; none for the separator
};

inline constexpr int kCreatedLinksIndex = 0;
inline constexpr int kOpenedLinksIndex = 1;
inline constexpr int kRelinkedPathsIndex = 2;
inline constexpr int kCloudProvidersIndex = 3;
inline constexpr int kSettingsIndex = 4;
inline constexpr int kChangelogIndex = 5;
inline constexpr int kAboutIndex = 6;

const std::array<PaneEntry, 10>& paneEntries();

// The entry's text in the window's language; the screens' page titles repeat it.
QString paneEntryText(const PaneEntry& entry);
QString screenTitle(int index);

}  // namespace orvelle::ui
