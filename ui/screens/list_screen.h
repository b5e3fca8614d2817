#pragma once

#include "ui/screens/screen_rules.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <exception>
#include <functional>
#include <utility>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvelle {
class HistoryStore;
}

namespace orvelle::ui {

class ActionsButton;
class ExpandableBox;

// The page the list screens share: a title over either the empty state or a fading list of
// boxes, or, without a title, the error of the screen's stream. Subclasses feed it each
// delivery; it keeps which boxes the user opened and where the list was scrolled to.
class ListScreen : public QWidget {
    Q_OBJECT

public:
    ScreenState state() const { return state_; }
    // The boxes on screen, in their order.
    QList<ExpandableBox*> entryBoxes() const;

protected:
    struct PageTexts {
        QString title;
        QString emptyHeading;
        QString emptyExplanation;
    };

    ListScreen(const PageTexts& page, QWidget* parent);

    struct EntryBox {
        qint64 id = 0;
        // What the box shows. A box on screen with the same id and content stays as it is,
        // with what the user did to it: opened, text marked, menu open, focus.
        QString content;
        std::function<ExpandableBox*()> make;
    };

    // The body every box opens to: a row with the label and the actions button, and below it
    // what the entry holds. `actions` receives the button, for its menu.
    static QWidget* makeBoxBody(const QString& label, QWidget* content, ActionsButton** actions);

    // One box per entry in the given order; an empty list shows the empty state.
    void showEntries(const QList<EntryBox>& boxes);
    void showError(const QString& message);
    // Subscribes the screen to its list in the store: `subscribe` delivers the list now and on
    // every change. Where it throws, the error shows and goes to error reporting under `stream`,
    // and `follow` waits for the next good delivery, which brings the list back. A later
    // delivery that fails shows as the screen's error until the next good one.
    void subscribeToList(HistoryStore& store, const QString& stream, const std::function<void()>& subscribe,
                         const std::function<void()>& follow);
    bool showsEntry(qint64 id) const { return shownIds_.contains(id); }

private:
    QWidget* makeErrorPage();
    QWidget* makeEmptyPage(const PageTexts& page);
    QWidget* makeListPage();
    void setState(ScreenState state);
    void streamFailed(const QString& stream, std::exception_ptr error);

    ScreenState state_ = ScreenState::empty;
    QLabel* title_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* errorPage_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QWidget* listPage_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* entries_ = nullptr;
    struct ShownBox {
        QString content;
        QPointer<ExpandableBox> box;
    };
    QList<qint64> shownIds_;
    QHash<qint64, ShownBox> shownBoxes_;
    QSet<qint64> expandedIds_;
};

}  // namespace orvelle::ui
