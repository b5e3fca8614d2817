#pragma once

#include <QWidget>

namespace orvelle::ui {

// What a page shows when it has nothing to list: a heading and an explanation in one narrow
// column, placed where the empty-state rule puts it as the page changes size.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(const QString& heading, const QString& explanation, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* column_;
};

}  // namespace orvelle::ui
