#pragma once

#include <QWidget>

class QVariantAnimation;

namespace orvelle::ui {

// An indeterminate progress indicator: an arc in the palette's accent colour that turns while
// the widget is visible. It animates only when shown, so a hidden ring costs nothing.
class ProgressRing : public QWidget {
    Q_OBJECT

public:
    // The ring's diameter; it stays centred in whatever space the layout gives it.
    explicit ProgressRing(int diameter = 24, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    QVariantAnimation* turn_;
};

}  // namespace orvelle::ui
