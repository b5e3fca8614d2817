#pragma once

#include <QAbstractButton>

namespace orvelle::ui {

// A full-width box that leads somewhere: its label on the left, the same forward chevron on the
// right of every one. It is coloured like a button at rest, under the mouse and pressed, and shows
// a focus border only when the keyboard brought the focus (a click does not).
class CardButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHeight = 48;

    explicit CardButton(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool showsFocusBorder() const { return keyboardFocus_ && hasFocus(); }

    // The background for a state of the button, from the palette's button colour.
    static QColor background(const QPalette& palette, bool hovered, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool keyboardFocus_ = false;
};

}  // namespace orvelle::ui
