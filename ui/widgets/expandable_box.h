#pragma once

#include <QFrame>

#include <functional>

class QLabel;

namespace orvelle::ui {

// A box that opens to show more: a header (the caller's title widget and a chevron) that
// toggles on a click, Space or Enter, and a body shown only while open. Closed at first.
// Opening changes nothing but the box's own height. The body can be made when the box first
// opens: a list of closed boxes then costs only their headers.
class ExpandableBox : public QFrame {
    Q_OBJECT

public:
    using BodyMaker = std::function<QWidget*()>;

    // Takes ownership of the title and of what makeBody makes.
    ExpandableBox(QWidget* title, BodyMaker makeBody, QWidget* parent = nullptr);
    // Takes ownership of both widgets.
    ExpandableBox(QWidget* title, QWidget* body, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!expanded_); }

    QWidget* header() const { return header_; }
    // The frame around the caller's body, made now if the box has not been opened yet.
    QWidget* body() const;

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateChevron();

    QWidget* header_;
    QLabel* chevron_;
    mutable BodyMaker makeBody_;
    mutable QWidget* body_ = nullptr;
    bool expanded_ = false;
};

}  // namespace orvelle::ui
