#pragma once

#include <QAbstractButton>

namespace orvelle::ui {

// One entry of the side pane: icon and text on a rounded plate that shows the selection in the
// accent colour and answers the pointer.
class PaneButton : public QAbstractButton {
    Q_OBJECT

public:
    PaneButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool hovered_ = false;
    // The ring shows only for focus the keyboard moved here, not for the focus a window gives
    // its first entry when it opens.
    bool keyboardFocus_ = false;
};

}  // namespace orvelle::ui
