#pragma once

#include "platform/appearance.h"

#include <QColor>
#include <QPalette>

class QWidget;

namespace orvelle::ui {

using platform::Appearance;

// WCAG's contrast ratio of two colours, from 1 (same luminance) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// A complete palette for every colour group: neutral surfaces for the appearance, the accent
// for selections and links, each text colour readable on the surface it is drawn on.
QPalette makePalette(QColor accent, Appearance appearance);

// The red of error signs, strong enough to stand out on the palette's window colour.
QColor errorColor(const QPalette& palette);

// The Fusion style, which draws from the palette alone on every desktop, with our palette.
void applyTheme(QColor accent, Appearance appearance);

// Applies the theme for the desktop's appearance now and again whenever the desktop switches.
// Without a source (or without a stated preference) the palette the application started with
// decides: dark when its window colour is dark, light otherwise. Call it before anything else
// sets the application's palette.
void followAppearance(platform::AppearanceSource* source, QColor accent);

// Paints the widget's whole rectangle as a rounded panel: `fill` inside, a one-pixel `edge` on the
// border, both from the widget's palette. Cards, boxes and message bars share this look.
void paintPanel(QWidget& widget, int radius, QPalette::ColorRole fill, QPalette::ColorRole edge);

}  // namespace orvelle::ui
