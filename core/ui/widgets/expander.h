#pragma once

#include <QFrame>

class QLabel;

namespace orvelle::ui {

// A card that opens to show more: a header (the caller's title widget and a chevron) that
// toggles on a click, Space or Enter, and a body shown only while open. Closed at first.
// Opening changes nothing but the card's own height.
class Expander : public QFrame {
    Q_OBJECT

public:
    // Takes ownership of both widgets.
    Expander(QWidget* title, QWidget* body, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!expanded_); }

    QWidget* header() const { return header_; }
    QWidget* body() const { return body_; }

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateChevron();

    QWidget* header_;
    QLabel* chevron_;
    QWidget* body_ = nullptr;  // the frame around the caller's body
    bool expanded_ = false;
};

}  // namespace orvelle::ui
