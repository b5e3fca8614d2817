#pragma once

#include "platform/appearance.h"

#include <QColor>
#include <QPalette>

namespace orvelle::ui {

using platform::Appearance;

// WCAG's contrast ratio of two colours, from 1 (same luminance) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// A complete palette for every colour group: neutral surfaces for the appearance, the accent
// for selections and links, each text colour readable on the surface it is drawn on.
QPalette makePalette(QColor accent, Appearance appearance);

// The Fusion style, which draws from the palette alone on every desktop, with our palette.
void applyTheme(QColor accent, Appearance appearance);

// Applies the theme for the desktop's appearance now and again whenever the desktop switches.
// Without a source (or without a stated preference) the palette the application started with
// decides: dark when its window colour is dark, light otherwise. Call it before anything else
// sets the application's palette.
void followAppearance(platform::AppearanceSource* source, QColor accent);

}  // namespace orvelle::ui
