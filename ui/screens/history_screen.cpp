#include "ui/screens/history_screen.h"

#include "core/diagnostics/failure.h"
#include "core/links/link.h"
#include "core/notifications/notifications.h"
#include "platform/platform_profile.h"
#include "core/storage/history_models.h"
#include "core/storage/history_store.h"
#include "ui/shell/navigation.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/actions_button.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/expandable_box.h"
#include "ui/widgets/wrapping_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

// Touches no widget: the notification tells how the open went, and the open happened whether or
// not the screen is still there when it ends.
QCoro::Task<> openEntry(notifications::NotificationCentre& centre, QString path, bool inParent)
{
    const link::OpenRemoteUriResult result = co_await link::openRemoteUri(centre, std::move(path), inParent);
    switch (openNotice(result)) {
        case OpenNotice::failed:
            co_await centre.showFailedOpenLinkToast();
            break;
        case OpenNotice::openedByDefaultHandler:
            co_await centre.showForceOverwriteOpenInAppToast();
            break;
        case OpenNotice::opened:
            co_await centre.showSuccessOpenLinkToast();
            break;
    }
}

// Copied from the window, in front of the user: no notification follows, whether the
// clipboard took the link or not.
QCoro::Task<> copyEntry(QString text)
{
    co_await link::copyRemoteUriToClipboard(std::move(text));
}

// A failed delete is not the user's to see, but it is reported like every other failure.
QCoro::Task<> removeFromStore(std::function<void()> remove)
{
    remove();
    co_return;
}

std::optional<QString> textOf(const QVariant& value)
{
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QString createdLinksExplanation()
{
    // The Mac's file manager is Finder; every other desktop's is just the file manager.
    const QString where =
        platform::PlatformProfile::inUse().isMac()
            ? HistoryScreen::tr("Create a link by using the context menu entry in your finder.")
            : HistoryScreen::tr("Create a link by using the context menu entry in your file manager.");
    return HistoryScreen::tr("Your latest created links will be shown here.") + QLatin1Char(' ') + where;
}

}  // namespace

HistoryScreen::HistoryScreen(notifications::NotificationCentre& centre, int screenIndex, const QString& emptyHeading,
                             const QString& emptyExplanation, QWidget* parent)
    : ListScreen({screenTitle(screenIndex), emptyHeading, emptyExplanation}, parent), centre_(centre)
{
}

HistoryEntry HistoryScreen::entryAt(int row) const
{
    const QModelIndex index = model()->index(row);
    const QVariant inParent = index.data(LinkHistoryModel::InParentRole);
    return {model()->idAt(row), textOf(index.data(LinkHistoryModel::LocalPathRole)),
            textOf(index.data(LinkHistoryModel::LinkRole)),
            inParent.isValid() ? std::optional<bool>(inParent.toBool()) : std::nullopt};
}

ExpandableBox* HistoryScreen::makeBox(int row)
{
    const HistoryEntry entry = entryAt(row);
    const EntryTexts shown = historyEntryTexts(entry);
    const HistoryActions enabled = historyActions(entry);

    auto* title = new ElidedLabel(Qt::ElideMiddle);
    applyTextStyle(title, TextStyle::body);
    title->setText(shown.title);

    // The body waits for the box to open: most boxes of a list never are.
    auto makeBody = [this, entry, shown, enabled]() -> QWidget* {
        auto* linkText = new WrappingText;
        applyTextStyle(linkText, TextStyle::body);
        linkText->setText(shown.body);
        ActionsButton* actions = nullptr;
        QWidget* body = makeBoxBody(tr("Link"), linkText, &actions);

        QMenu* menu = actions->actionsMenu();
        QAction* open = menu->addAction(icon(IconId::Open), tr("Open"));
        open->setEnabled(enabled.open);
        connect(
            open, &QAction::triggered, this,
            [&centre = centre_, path = entry.localPath.value_or(QString()), inParent = entry.inParent.value_or(false)] {
                failure::start("openRemoteUri", openEntry(centre, path, inParent));
            });
        QAction* copy = menu->addAction(icon(IconId::Copy), tr("Copy"));
        copy->setEnabled(enabled.copy);
        connect(copy, &QAction::triggered, this, [text = entry.link.value_or(QString())] {
            failure::start("copyRemoteUriToClipboard", copyEntry(text));
        });
        QAction* remove = menu->addAction(icon(IconId::Delete), tr("Delete"));
        remove->setEnabled(enabled.remove);
        connect(remove, &QAction::triggered, this, [this, id = entry.id] { removeEntry(id); });

        return body;
    };
    return new ExpandableBox(title, makeBody);
}

// The screens' texts are kept under the screen they share.
CreatedLinkScreen::CreatedLinkScreen(HistoryStore& store, notifications::NotificationCentre& centre, QWidget* parent)
    : HistoryScreen(centre, kCreatedLinksIndex, HistoryScreen::tr("No links created yet"), createdLinksExplanation(),
                    parent),
      store_(store)
{
    setModel(new CreatedLinksModel(store_, this));
}

void CreatedLinkScreen::removeEntry(qint64 id)
{
    failure::start("removeCreatedLink", removeFromStore([&store = store_, id] { store.removeCreatedLink(id); }));
}

OpenedLinkScreen::OpenedLinkScreen(HistoryStore& store, notifications::NotificationCentre& centre, QWidget* parent)
    : HistoryScreen(centre, kOpenedLinksIndex, HistoryScreen::tr("No links opened yet"),
                    HistoryScreen::tr("Your latest opened links will be shown here."), parent),
      store_(store)
{
    setModel(new OpenedLinksModel(store_, this));
}

void OpenedLinkScreen::removeEntry(qint64 id)
{
    failure::start("removeOpenedLink", removeFromStore([&store = store_, id] { store.removeOpenedLink(id); }));
}

}  // namespace orvelle::ui
