#pragma once

#include <QAbstractButton>

namespace orvelle::ui {

// An on/off control drawn as a track with a sliding knob: the accent colour fills the track when
// it is on. It is an ordinary checkable button underneath, so Space toggles it, it takes the
// focus by Tab, and assistive technology sees a check box with whatever accessible name the
// caller gives it.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The whole track answers the pointer, not only a text area that a switch does not have.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace orvelle::ui
