#pragma once

#include "ui/screens/screen_rules.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvelle {
class HistoryListModel;
}

namespace orvelle::ui {

class ActionsButton;
class ExpandableBox;

// The page the list screens share: a title over either the empty state or a fading list of
// boxes, one per row of the screen's model, or, without a title, the error of the model's list.
// A box follows its row: it moves with it and is made again only when what the row shows
// changes, keeping whether the user opened it. Away from the top of the list, the box at the top
// of the view stays where it is while rows come and go above it.
class ListScreen : public QWidget {
    Q_OBJECT

public:
    ScreenState state() const { return state_; }
    // The boxes on screen, in their order.
    QList<ExpandableBox*> entryBoxes() const { return boxes_; }

protected:
    struct PageTexts {
        QString title;
        QString emptyHeading;
        QString emptyExplanation;
    };

    ListScreen(const PageTexts& page, QWidget* parent);

    // Shows the model's rows and follows it; once, when the subclass can make boxes.
    void setModel(HistoryListModel* model);
    HistoryListModel* model() const { return model_; }

    // The box of a row, closed.
    virtual ExpandableBox* makeBox(int row) = 0;

    // The body every box opens to: a row with the label and the actions button, and below it
    // what the entry holds. `actions` receives the button, for its menu.
    static QWidget* makeBoxBody(const QString& label, QWidget* content, ActionsButton** actions);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Made the first time the list shows them.
    QWidget* errorPage();
    QWidget* emptyPage();
    QWidget* makeErrorPage();
    QWidget* makeEmptyPage(const PageTexts& page);
    QWidget* makeListPage();
    void updateState();

    void insertBoxes(int first, int last);
    void removeBoxes(int first, int last);
    void moveBoxes(int first, int last, int destination);
    void remakeBoxes(int first, int last);
    void remakeAllBoxes();
    ExpandableBox* placeBox(int row);
    void dropBox(ExpandableBox* box);

    void holdView();
    void keepViewHeld();
    void letViewGo();

    HistoryListModel* model_ = nullptr;
    ScreenState state_ = ScreenState::empty;
    QLabel* title_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* errorPage_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    PageTexts emptyTexts_;
    QWidget* listPage_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* entries_ = nullptr;
    QList<ExpandableBox*> boxes_;  // one per row, in row order

    // The box at the top of the view when the rows last changed, and how far the view was into it.
    QPointer<ExpandableBox> anchor_;
    int anchorOffset_ = 0;
    bool holdingView_ = false;
};

}  // namespace orvelle::ui
