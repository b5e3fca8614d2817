#include "ui/shell/root.h"

#include "platform/platform_profile.h"
#include "ui/shell/navigation.h"
#include "ui/shell/pane_button.h"
#include "ui/theme/text_styles.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

constexpr int kPaneWidth = 228;
constexpr int kPaneMargin = 12;

}  // namespace

Root::Root(ScreenMaker makeScreen, QWidget* parent, int selected)
    : QWidget(parent), makeScreen_(std::move(makeScreen)), selected_(selected)
{
    setObjectName(QStringLiteral("root"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Only the Mac window hides its title bar and keeps its buttons over our content; elsewhere
    // the desktop's own title bar is above us and a bar here would be an empty strip.
    const bool topBarShown = platform::PlatformProfile::inUse().isMac();
    if (topBarShown) {
        auto* topBar = new QWidget(this);
        topBar->setObjectName(QStringLiteral("topBar"));
        topBar->setFixedHeight(kTopBarHeight);
        column->addWidget(topBar);
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildPane(topBarShown ? 0 : kPaneMargin));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Midlight);
    row->addWidget(divider);
    screenArea_ = new QVBoxLayout;
    screenArea_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(screenArea_, 1);
    column->addLayout(row, 1);

    showSelection();
}

QWidget* Root::buildPane(int topMargin)
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("pane"));
    pane->setFixedWidth(kPaneWidth);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(kPaneMargin, topMargin, kPaneMargin, kPaneMargin);
    layout->setSpacing(2);

    entries_ = new QButtonGroup(this);
    entries_->setExclusive(true);
    bool footerStarted = false;
    for (const PaneEntry& entry : paneEntries()) {
        if (entry.place == PanePlace::footer && !footerStarted) {
            layout->addStretch(1);
            footerStarted = true;
        }
        if (entry.kind == PaneEntryKind::separator) {
            auto* line = new QFrame(pane);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            line->setForegroundRole(QPalette::Midlight);
            layout->addSpacing(4);
            layout->addWidget(line);
            layout->addSpacing(4);
            continue;
        }
        auto* button = new PaneButton(entry.icon ? icon(*entry.icon) : QIcon(), paneEntryText(entry), pane);
        layout->addWidget(button);
        switch (entry.kind) {
            case PaneEntryKind::screen:
                button->setCheckable(true);
                entries_->addButton(button, *entry.index);
                break;
            case PaneEntryKind::helpAction:
                connect(button, &QAbstractButton::clicked, this, &Root::helpRequested);
                break;
            case PaneEntryKind::makerAction:
                applyTextStyle(button, TextStyle::caption);
                connect(button, &QAbstractButton::clicked, this, &Root::makerRequested);
                break;
            case PaneEntryKind::separator:
                break;
        }
    }
    connect(entries_, &QButtonGroup::idClicked, this, &Root::select);
    return pane;
}

QAbstractButton* Root::entry(int index) const
{
    return entries_->button(index);
}

void Root::select(int index)
{
    selected_ = index;
    showSelection();
}

void Root::showSelection()
{
    // A dialog open on the screen (an issue report being written or sent, an extension being
    // added) goes with its screen: a switch asked for meanwhile (a notification click) waits
    // until the user has closed it, so that nothing typed and no outcome is lost.
    if (shown_ != selected_ && screen_) {
        for (QDialog* dialog : screen_->findChildren<QDialog*>()) {
            if (dialog->isVisible()) {
                connect(dialog, &QDialog::finished, this, &Root::showSelection,
                        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
                return;
            }
        }
    }
    if (QAbstractButton* button = entries_->button(selected_))
        button->setChecked(true);
    if (shown_ == selected_)
        return;
    // A screen lives while its entry is selected: the old one ends its subscriptions now.
    delete screen_;
    screen_ = makeScreen_ ? makeScreen_(selected_) : nullptr;
    if (screen_)
        screenArea_->addWidget(screen_);
    shown_ = selected_;
}

}  // namespace orvelle::ui
