#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

#include <array>

namespace orvelle::ui {

// The window's icons: the side pane's entries and the actions of the list screens.
enum class IconId {
    CreatedLinks,
    OpenedLinks,
    RelinkedPaths,
    CloudProviders,
    Settings,
    Help,
    Changelog,
    About,
    Open,
    Copy,
    Delete,
    Relink,
    Expand,
    Collapse,
    More,
    Actions,  // a gear with a small down arrow: opens an entry's menu
    Error,
    Close,
    NotificationCreate,
    NotificationOpen,
    NamePreview,
    MultiLink,
    Telemetry,
    Add,
    Back,
    Forward,  // the chevron of a button that leads to a page
};

inline constexpr std::array allIconIds{
    IconId::CreatedLinks, IconId::OpenedLinks, IconId::RelinkedPaths, IconId::CloudProviders, IconId::Settings,
    IconId::Help,         IconId::Changelog,   IconId::About,         IconId::Open,           IconId::Copy,
    IconId::Delete,       IconId::Relink,      IconId::Expand,        IconId::Collapse,       IconId::More,
    IconId::Actions,      IconId::Error,       IconId::Close,         IconId::NotificationCreate,
    IconId::NotificationOpen, IconId::NamePreview, IconId::MultiLink, IconId::Telemetry, IconId::Add,
    IconId::Back,         IconId::Forward,
};

// The freedesktop icon name the desktop's theme is asked for.
QString themeIconName(IconId id);

// Our own drawing of the icon, a resource path (":/icons/....svg"), drawn in black.
QString fallbackIconPath(IconId id);

// Our drawing, recoloured at paint time to the text colour of the application's palette, so it
// reads on light and dark windows alike and follows a palette change without being rebuilt.
QIcon fallbackIcon(IconId id);
// Our drawing in one fixed colour whatever the palette, for icons whose colour carries meaning.
QIcon fallbackIcon(IconId id, const QColor& color);

// The desktop theme's icon where the theme has one, our drawing otherwise (also when the desktop
// names no theme but hicolor).
QIcon icon(IconId id);

// The colour a fallback icon is painted in for a mode, taken from `palette`.
QColor iconColor(const QPalette& palette, QIcon::Mode mode);

}  // namespace orvelle::ui
