#pragma once

#include <QWidget>

class QTextLayout;

namespace orvelle::ui {

// Text on at most a given number of lines that fades out at the end of the last line where the
// rest does not fit. Lines break between words, or anywhere in a word longer than a line, so
// the label never asks its window for more width than a few characters.
class FadingLabel : public QWidget {
    Q_OBJECT

public:
    explicit FadingLabel(int maxLines = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // Whether part of the text is faded or cut away at the current width.
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the text out at the width; answers whether any of it is left over.
    bool layOut(QTextLayout& layout, qreal width) const;

    QString text_;
    int maxLines_;
};

}  // namespace orvelle::ui
