#include "ui/screens/list_screen.h"

#include "diagnostics/failure.h"
#include "storage/history_store.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"
#include "ui/theme/theme.h"
#include "ui/widgets/actions_button.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/fading_scroll_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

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
    errorPage_ = makeErrorPage();
    emptyPage_ = makeEmptyPage(page);
    listPage_ = makeListPage();
    pages_->addWidget(errorPage_);
    pages_->addWidget(emptyPage_);
    pages_->addWidget(listPage_);
    layout->addWidget(pages_, 1);
    // Until the stream delivers, the page reads as an empty one.
    setState(ScreenState::empty);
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
    return new FadingScrollView(scroll_, this);
}

void ListScreen::setState(ScreenState state)
{
    state_ = state;
    title_->setVisible(state != ScreenState::error);
    switch (state) {
        case ScreenState::error:
            pages_->setCurrentWidget(errorPage_);
            break;
        case ScreenState::empty:
            pages_->setCurrentWidget(emptyPage_);
            break;
        case ScreenState::list:
            pages_->setCurrentWidget(listPage_);
            break;
    }
}

QList<ExpandableBox*> ListScreen::entryBoxes() const
{
    QList<ExpandableBox*> boxes;
    for (int i = 0; i < entries_->count(); ++i) {
        if (auto* box = qobject_cast<ExpandableBox*>(entries_->itemAt(i)->widget()))
            boxes.append(box);
    }
    return boxes;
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

void ListScreen::showEntries(const QList<EntryBox>& boxes)
{
    // Each delivery is the whole list again; where the user was must survive it. Away from the
    // top, the box at the top of the view stays where it was, so an entry arriving above it
    // does not push the list down; at the top, a new entry shows.
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int scrolledTo = bar->value();
    QPointer<ExpandableBox> anchor;
    int anchorOffset = 0;
    if (scrolledTo > 0) {
        for (ExpandableBox* box : entryBoxes()) {
            if (box->geometry().bottom() >= scrolledTo) {
                anchor = box;
                anchorOffset = scrolledTo - box->y();
                break;
            }
        }
    }

    QHash<qint64, ShownBox> shown;
    QSet<qint64> stillExpanded;
    for (const EntryBox& entry : boxes) {
        ShownBox kept = shownBoxes_.take(entry.id);
        if (!kept.box || kept.content != entry.content) {
            if (kept.box)
                shownBoxes_.insert(entry.id, kept);  // replaced: goes with the rest below
            ExpandableBox* box = entry.make();
            const qint64 id = entry.id;
            connect(box, &ExpandableBox::expandedChanged, this, [this, id](bool expanded) {
                if (expanded)
                    expandedIds_.insert(id);
                else
                    expandedIds_.remove(id);
            });
            if (expandedIds_.contains(id))
                box->setExpanded(true);
            kept = {entry.content, box};
        }
        if (kept.box->isExpanded())
            stillExpanded.insert(entry.id);
        shown.insert(entry.id, kept);
    }
    for (const ShownBox& gone : std::as_const(shownBoxes_)) {
        if (!gone.box)
            continue;
        entries_->removeWidget(gone.box);
        gone.box->hide();
        gone.box->deleteLater();
    }
    shownBoxes_ = shown;
    expandedIds_ = stillExpanded;

    shownIds_.clear();
    for (int row = 0; row < boxes.size(); ++row) {
        const qint64 id = boxes[row].id;
        shownIds_.append(id);
        ExpandableBox* box = shownBoxes_.value(id).box;
        if (entries_->indexOf(box) != row) {
            entries_->removeWidget(box);
            entries_->insertWidget(row, box);
        }
        // Shown now rather than by the layout later, so the new list has its height before the
        // scroll position is put back.
        box->show();
    }
    setState(screenState(std::nullopt, boxes.size()));
    // The scroll range follows the new content only once the layout requests are through.
    scroll_->widget()->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const bool anchorKept = anchor && entries_->indexOf(anchor) >= 0;
    bar->setValue(anchorKept ? anchor->y() + anchorOffset : scrolledTo);
}

void ListScreen::showError(const QString& message)
{
    // Worded alike in every language.
    errorText_->setText(QStringLiteral("Error: ") + message);
    setState(ScreenState::error);
}

void ListScreen::subscribeToList(HistoryStore& store, const QString& stream, const std::function<void()>& subscribe,
                                 const std::function<void()>& follow)
{
    connect(&store, &HistoryStore::listsFailed, this, [this](const QString& message) { showError(message); });
    try {
        subscribe();
    } catch (...) {
        streamFailed(stream, std::current_exception());
        follow();
    }
}

void ListScreen::streamFailed(const QString& stream, std::exception_ptr error)
{
    showError(failure::describe(error));
    auto rethrow = [](std::exception_ptr failed) -> QCoro::Task<> {
        std::rethrow_exception(failed);
        co_return;
    };
    failure::start(failure::Operation::stream(stream), rethrow(error), failure::Report::withoutWaiting);
}

}  // namespace orvelle::ui
