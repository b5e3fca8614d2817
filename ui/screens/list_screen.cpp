#include "ui/screens/list_screen.h"

#include "core/storage/history_models.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"
#include "ui/theme/theme.h"
#include "ui/widgets/actions_button.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/fading_scroll_view.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace orvelle::ui {

namespace {

constexpr int kPageMargin = 24;
constexpr int kTitleGap = 16;
constexpr int kEntryGap = 8;
constexpr int kEmptyTextGap = 8;
constexpr int kErrorIconSize = 60;

// Draws the error sign in the palette's error red, again when the palette switches.
class ErrorIcon : public QLabel {
public:
    explicit ErrorIcon(QWidget* parent) : QLabel(parent)
    {
        setFixedSize(kErrorIconSize, kErrorIconSize);
        paintIcon();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange)
            paintIcon();
        QLabel::changeEvent(event);
    }

private:
    void paintIcon()
    {
        setPixmap(fallbackIcon(IconId::Error, errorColor(palette()))
                      .pixmap(QSize(kErrorIconSize, kErrorIconSize), devicePixelRatioF()));
    }
};

}  // namespace

ListScreen::ListScreen(const PageTexts& page, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    layout->setSpacing(kTitleGap);
    title_ = new QLabel(page.title, this);
    applyTextStyle(title_, TextStyle::pageTitle);
    layout->addWidget(title_);
    pages_ = new QStackedWidget(this);
    listPage_ = makeListPage();
    pages_->addWidget(listPage_);
    layout->addWidget(pages_, 1);
    // The error and the empty pages are made when the list first needs them: a list that has
    // entries, the usual one, never shows them, and the error page's sign is a drawing to render.
    emptyTexts_ = page;
}

void ListScreen::showEvent(QShowEvent* event)
{
    // Until there is a model, the page reads as an empty one.
    if (!model_)
        pages_->setCurrentWidget(emptyPage());
    QWidget::showEvent(event);
}

QWidget* ListScreen::errorPage()
{
    if (!errorPage_) {
        errorPage_ = makeErrorPage();
        pages_->addWidget(errorPage_);
    }
    return errorPage_;
}

QWidget* ListScreen::emptyPage()
{
    if (!emptyPage_) {
        emptyPage_ = makeEmptyPage(emptyTexts_);
        pages_->addWidget(emptyPage_);
    }
    return emptyPage_;
}

QWidget* ListScreen::makeErrorPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, kPageMargin);
    layout->setSpacing(kEmptyTextGap);
    layout->addStretch(1);
    layout->addWidget(new ErrorIcon(page), 0, Qt::AlignHCenter);
    errorText_ = new QLabel(page);
    applyTextStyle(errorText_, TextStyle::body);
    errorText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    errorText_->setWordWrap(true);
    errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(errorText_);
    layout->addStretch(1);
    return page;
}

QWidget* ListScreen::makeEmptyPage(const PageTexts& page)
{
    return new EmptyState(page.emptyHeading, page.emptyExplanation, this);
}

QWidget* ListScreen::makeListPage()
{
    auto* content = new QWidget;
    entries_ = new QVBoxLayout(content);
    // The room below the last box lets it scroll clear of the fading edge; the room on the
    // right keeps the boxes off the scroll bar.
    entries_->setContentsMargins(0, kEntryGap, kEntryGap, kPageMargin);
    entries_->setSpacing(kEntryGap);
    entries_->addStretch(1);
    scroll_ = pageScrollArea(content);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The range follows the boxes once the layout has placed them; a change of the position by
    // anything but the held view (the user, a box scrolled into view) lets the view go.
    connect(bar, &QScrollBar::rangeChanged, this, &ListScreen::keepViewHeld);
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (!holdingView_)
            letViewGo();
    });
    return new FadingScrollView(scroll_, this);
}

void ListScreen::setModel(HistoryListModel* model)
{
    model_ = model;
    const auto hold = [this] { holdView(); };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, hold);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { insertBoxes(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { removeBoxes(first, last); });
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                moveBoxes(first, last, destination);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                holdView();
                remakeBoxes(topLeft.row(), bottomRight.row());
            });
    connect(model, &QAbstractItemModel::modelReset, this, &ListScreen::remakeAllBoxes);
    connect(model, &HistoryListModel::statusChanged, this, &ListScreen::updateState);
    remakeAllBoxes();
}

void ListScreen::updateState()
{
    const std::optional<qsizetype> count =
        model_->hasList() ? std::optional<qsizetype>(model_->rowCount()) : std::nullopt;
    state_ = screenState(model_->error(), count);
    // Worded alike in every language.
    if (model_->error()) {
        errorPage();
        errorText_->setText(QStringLiteral("Error: ") + *model_->error());
    }
    title_->setVisible(state_ != ScreenState::error);
    switch (state_) {
        case ScreenState::error:
            pages_->setCurrentWidget(errorPage());
            break;
        case ScreenState::empty:
            pages_->setCurrentWidget(emptyPage());
            break;
        case ScreenState::list:
            pages_->setCurrentWidget(listPage_);
            break;
    }
}

QWidget* ListScreen::makeBoxBody(const QString& label, QWidget* content, ActionsButton** actions)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* heading = new QLabel(label, body);
    applyTextStyle(heading, TextStyle::subtitle);
    row->addWidget(heading, 1);
    *actions = new ActionsButton(body);
    row->addWidget(*actions);
    layout->addLayout(row);
    layout->addWidget(content);
    return body;
}

// ---------------------------------------------------------------------------------------------
// The boxes, row by row

ExpandableBox* ListScreen::placeBox(int row)
{
    ExpandableBox* box = makeBox(row);
    boxes_.insert(row, box);
    // The layout holds the boxes, then the stretch below them.
    entries_->insertWidget(row, box);
    box->show();
    return box;
}

void ListScreen::dropBox(ExpandableBox* box)
{
    if (box == anchor_)
        letViewGo();
    entries_->removeWidget(box);
    box->hide();
    // Not now: the box's own menu may be what led here.
    box->deleteLater();
}

void ListScreen::insertBoxes(int first, int last)
{
    for (int row = first; row <= last; ++row) placeBox(row);
    updateState();
}

void ListScreen::removeBoxes(int first, int last)
{
    for (int row = last; row >= first; --row) dropBox(boxes_.takeAt(row));
    updateState();
}

void ListScreen::moveBoxes(int first, int last, int destination)
{
    // Rows before `destination` as numbered before the move.
    const int count = last - first + 1;
    const int to = destination > last ? destination - count : destination;
    const QList<ExpandableBox*> moved = boxes_.mid(first, count);
    boxes_.remove(first, count);
    for (ExpandableBox* box : moved) entries_->removeWidget(box);
    for (int i = 0; i < count; ++i) {
        boxes_.insert(to + i, moved.at(i));
        entries_->insertWidget(to + i, moved.at(i));
    }
}

void ListScreen::remakeBoxes(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        ExpandableBox* old = boxes_.at(row);
        ExpandableBox* box = makeBox(row);
        box->setExpanded(old->isExpanded());
        boxes_[row] = box;
        entries_->insertWidget(row, box);
        box->show();
        if (old == anchor_) {
            anchor_ = box;
            box->installEventFilter(this);
        }
        dropBox(old);
    }
}

void ListScreen::remakeAllBoxes()
{
    for (ExpandableBox* box : std::exchange(boxes_, {})) dropBox(box);
    for (int row = 0; row < model_->rowCount(); ++row) placeBox(row);
    updateState();
}

// ---------------------------------------------------------------------------------------------
// The view while rows change

void ListScreen::holdView()
{
    letViewGo();
    const int scrolledTo = scroll_->verticalScrollBar()->value();
    // At the top, a new entry shows: nothing is held.
    if (scrolledTo <= 0)
        return;
    for (ExpandableBox* box : std::as_const(boxes_)) {
        if (box->geometry().bottom() >= scrolledTo) {
            anchor_ = box;
            anchorOffset_ = scrolledTo - box->y();
            // The layout moves the box when it places the changed rows.
            box->installEventFilter(this);
            return;
        }
    }
}

void ListScreen::letViewGo()
{
    if (anchor_)
        anchor_->removeEventFilter(this);
    anchor_ = nullptr;
}

void ListScreen::keepViewHeld()
{
    if (!anchor_)
        return;
    holdingView_ = true;
    scroll_->verticalScrollBar()->setValue(anchor_->y() + anchorOffset_);
    holdingView_ = false;
}

bool ListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == anchor_ && event->type() == QEvent::Move)
        keepViewHeld();
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvelle::ui
