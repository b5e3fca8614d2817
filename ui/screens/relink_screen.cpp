#include "ui/screens/relink_screen.h"

#include "core/diagnostics/failure.h"
#include "core/links/link.h"
#include "core/storage/history_models.h"
#include "core/storage/history_store.h"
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

#include <optional>

namespace orvelle::ui {

namespace {

constexpr int kTargetLines = 2;

QCoro::Task<> removeEntry(HistoryStore& store, qint64 id)
{
    store.removeRelinkedPath(id);
    co_return;
}

}  // namespace

RelinkScreen::RelinkScreen(HistoryStore& store, notifications::NotificationCentre& centre, QWidget* parent)
    : ListScreen({screenTitle(kRelinkedPathsIndex), tr("No relinked paths yet"),
                  tr("Links that could not be found and needed relinking will be shown here.")},
                 parent),
      store_(store),
      centre_(centre),
      messageBar_(new MessageBar(this))
{
    setModel(new RelinkedPathsModel(store_, this));
}

bool RelinkScreen::showsEntry(qint64 id) const
{
    return model()->rowOf(id) >= 0;
}

ExpandableBox* RelinkScreen::makeBox(int row)
{
    const QModelIndex index = model()->index(row);
    const auto text = [&index](int role) {
        const QVariant value = index.data(role);
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    const RelinkedPath entry{model()->idAt(row), text(RelinkedPathsModel::SourceRole),
                             text(RelinkedPathsModel::TargetRole)};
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
            auto relinkEntry = [](notifications::NotificationCentre& centre, RelinkedPath entry,
                                  QPointer<RelinkScreen> screen, QString done) -> QCoro::Task<> {
                const bool relinked = co_await link::relinkLocalPathForRemoteUri(centre, entry);
                // The answer may come after the user left the screen or deleted the entry.
                if (relinked && screen && screen->showsEntry(entry.id))
                    screen->messageBar()->show(done);
            };
            failure::start("relinkLocalPathForRemoteUri",
                           relinkEntry(centre_, entry, QPointer<RelinkScreen>(this), tr("Relink successful")));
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
