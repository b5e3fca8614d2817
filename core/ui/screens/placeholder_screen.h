#pragma once

#include <QWidget>

namespace orvelle::ui {

// A screen whose page is still to come: its title alone.
class PlaceholderScreen : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderScreen(const QString& title, QWidget* parent = nullptr);
};

}  // namespace orvelle::ui
