#pragma once

class QWidget;

namespace orvelle::ui {

// The window's type scale. Every text on screen takes one of these, so screens agree on sizes
// and weights without a style sheet.
enum class TextStyle {
    pageTitle,  // a screen's heading
    subtitle,   // headings inside a screen, labels of rows
    body,       // ordinary text, paths and links
    caption,    // small secondary text; drawn in the palette's placeholder colour
};

// Sets the widget's font (relative to the application's font, so the desktop's size setting
// carries through) and, for captions, its text colour role.
void applyTextStyle(QWidget* widget, TextStyle style);

}  // namespace orvelle::ui
