#include "ui/screens/relink_screen.h"

#include "app/core.h"
#include "diagnostics/failure.h"
#include "links/link.h"
#include "storage/history_store.h"
#include "ui/shell/navigation.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/actions_button.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/fading_label.h"
#include "ui/widgets/message_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

constexpr int kTargetLines = 2;

QCoro::Task<> removeEntry(HistoryStore& store, qint64 id)
{
    store.removeRelinkedPath(id);
    co_return;
}

}  // namespace

RelinkScreen::RelinkScreen(HistoryStore& store, QWidget* parent)
    : ListScreen({screenTitle(kRelinkedPathsIndex), tr("No relinked paths yet"),
                  tr("Links that could not be found and needed relinking will be shown here.")},
                 parent),
      store_(store),
      messageBar_(new MessageBar(this))
{
    auto listener = [this](const QList<RelinkedPath>& paths) { deliver(paths); };
    subscribeToList(
        store_, QStringLiteral("getRelinkedPathsStreamed"), [&] { store_.getRelinkedPathsStreamed(this, listener); },
        [&] { connect(&store_, &HistoryStore::relinkedPathsChanged, this, listener); });
}

void RelinkScreen::deliver(const QList<RelinkedPath>& paths)
{
    QList<EntryBox> boxes;
    boxes.reserve(paths.size());
    for (const RelinkedPath& entry : paths)
        boxes.append({entry.id, boxContent({entry.src, entry.dst}), [this, entry] { return makeBox(entry); }});
    showEntries(boxes);
}

ExpandableBox* RelinkScreen::makeBox(const RelinkedPath& entry)
{
    const EntryTexts shown = relinkEntryTexts(entry);
    const RelinkActions enabled = relinkActions(entry);

    auto* title = new FadingLabel(1);
    applyTextStyle(title, TextStyle::body);
    title->setText(shown.title);

    // The body waits for the box to open: most boxes of a list never are.
    auto makeBody = [this, entry, shown, enabled]() -> QWidget* {
        auto* target = new FadingLabel(kTargetLines);
        applyTextStyle(target, TextStyle::body);
        target->setText(shown.body);
        ActionsButton* actions = nullptr;
        QWidget* body = makeBoxBody(tr("Target"), target, &actions);

        QMenu* menu = actions->actionsMenu();
        QAction* relink = menu->addAction(icon(IconId::Relink), tr("Relink"));
        relink->setEnabled(enabled.relink);
        connect(relink, &QAction::triggered, this, [this, entry] {
            auto relinkEntry = [](RelinkedPath entry, QPointer<RelinkScreen> screen, QString done) -> QCoro::Task<> {
                const bool relinked =
                    co_await link::relinkLocalPathForRemoteUri(Core::current().notifications(), entry);
                // The answer may come after the user left the screen or deleted the entry.
                if (relinked && screen && screen->showsEntry(entry.id))
                    screen->messageBar()->show(done);
            };
            failure::start("relinkLocalPathForRemoteUri",
                           relinkEntry(entry, QPointer<RelinkScreen>(this), tr("Relink successful")));
        });
        QAction* remove = menu->addAction(icon(IconId::Delete), tr("Delete"));
        remove->setEnabled(enabled.remove);
        connect(remove, &QAction::triggered, this, [this, id = entry.id] {
            failure::start("removeRelinkedPath", removeEntry(store_, id));
        });

        return body;
    };
    return new ExpandableBox(title, makeBody);
}

}  // namespace orvelle::ui
