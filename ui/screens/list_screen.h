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
class Expander;

// The page the list screens share: a title over either the empty state or a fading list of
// cards, or, without a title, the error of the screen's stream. Subclasses feed it each
// delivery; it keeps which cards the user opened and where the list was scrolled to.
class ListScreen : public QWidget {
    Q_OBJECT

public:
    ScreenState state() const { return state_; }
    // The cards on screen, in their order.
    QList<Expander*> entryBoxes() const;

protected:
    struct PageTexts {
        QString title;
        QString emptyHeading;
        QString emptyExplanation;
    };

    ListScreen(const PageTexts& page, QWidget* parent);

    struct EntryCard {
        qint64 id = 0;
        // What the card shows. A card on screen with the same id and content stays as it is,
        // with what the user did to it: opened, text marked, menu open, focus.
        QString content;
        std::function<Expander*()> make;
    };

    // The body every card opens to: a row with the label and the actions button, and below it
    // what the entry holds. `actions` receives the button, for its menu.
    static QWidget* makeCardBody(const QString& label, QWidget* content, ActionsButton** actions);

    // One card per entry in the given order; an empty list shows the empty state.
    void showEntries(const QList<EntryCard>& cards);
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
    struct ShownCard {
        QString content;
        QPointer<Expander> box;
    };
    QList<qint64> shownIds_;
    QHash<qint64, ShownCard> shownCards_;
    QSet<qint64> expandedIds_;
};

}  // namespace orvelle::ui
