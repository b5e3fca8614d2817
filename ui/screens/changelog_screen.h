#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace orvelle::ui {

// The release notes, newest first, in a fading scroll view; the text can be selected and copied,
// and its links open in the default browser.
class ChangelogPage : public QWidget {
    Q_OBJECT

public:
    explicit ChangelogPage(QWidget* parent = nullptr);

    QLabel* notes() const { return notes_; }

private:
    QLabel* notes_;
};

// The footer's Changelog entry: a page stack of its own that starts with the changelog page.
class ChangelogScreen : public QWidget {
    Q_OBJECT

public:
    explicit ChangelogScreen(QWidget* parent = nullptr);

    QWidget* currentPage() const;

private:
    QStackedWidget* stack_;
};

}  // namespace orvelle::ui
