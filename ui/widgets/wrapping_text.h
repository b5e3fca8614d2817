#pragma once

#include <QTextEdit>

namespace orvelle::ui {

// Read-only text the user can select and copy, wrapped between words or, for a long link
// without any, anywhere; it grows in height to show all of it and never asks for more width
// than a few characters. A QLabel wraps only between words, so a long link would widen the window.
class WrappingText : public QTextEdit {
    Q_OBJECT

public:
    explicit WrappingText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};

}  // namespace orvelle::ui
