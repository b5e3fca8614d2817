#pragma once

#include <QPushButton>

namespace orvelle::ui {

// The main button of a dialog: drawn in the palette's accent colour, with the accent's own text
// colour, and greyed like any button when disabled. The colours are taken at paint time, so it
// follows a switch between light and dark.
class AccentButton : public QPushButton {
    Q_OBJECT

public:
    explicit AccentButton(const QString& text, QWidget* parent = nullptr);

    // The palette the button is drawn with.
    static QPalette accentPalette(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvelle::ui
