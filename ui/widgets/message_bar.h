#pragma once

#include <QFrame>

#include <chrono>

class QLabel;
class QTimer;
class QToolButton;

namespace orvelle::ui {

// A short confirmation along the bottom edge of its parent, above the parent's other children,
// with a close button. It goes away by itself a while after the last show().
class MessageBar : public QFrame {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultDuration{3000};

    explicit MessageBar(QWidget* parent, std::chrono::milliseconds duration = kDefaultDuration);

    // Shows the text; showing again while visible replaces the text and starts the wait anew.
    void show(const QString& text);
    QString text() const;
    QToolButton* closeButton() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QLabel* label_;
    QToolButton* close_;
    QTimer* timer_;
};

}  // namespace orvelle::ui
