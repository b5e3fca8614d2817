#include "ui/screens/history_screen.h"

#include "app/core.h"
#include "diagnostics/failure.h"
#include "links/link.h"
#include "notifications/notifications.h"
#include "platform/platform_profile.h"
#include "storage/history_store.h"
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

using EntriesListener = HistoryScreenTraits::EntriesListener;

// Which fields of an entity fill an entry.
template <class Entity, std::optional<QString> Entity::*Path, std::optional<QString> Entity::*Link>
std::function<void(const QList<Entity>&)> convertingTo(EntriesListener listener)
{
    return [listener = std::move(listener)](const QList<Entity>& list) {
        QList<HistoryEntry> entries;
        entries.reserve(list.size());
        for (const Entity& entity : list)
            entries.append({entity.id, entity.*Path, entity.*Link, entity.inParent});
        listener(entries);
    };
}

constexpr auto createdEntries = convertingTo<CreatedLink, &CreatedLink::srcPath, &CreatedLink::createdLink>;
constexpr auto openedEntries = convertingTo<OpenedLink, &OpenedLink::dstPath, &OpenedLink::clickedLink>;

// Touches no widget: the notification tells how the open went, and the open happened whether or
// not the screen is still there when it ends.
QCoro::Task<> openEntry(QString path, bool inParent)
{
    const link::OpenRemoteUriResult result =
        co_await link::openRemoteUri(Core::current().notifications(), std::move(path), inParent);
    switch (openNotice(result)) {
        case OpenNotice::failed:
            co_await Core::current().notifications().showFailedOpenLinkToast();
            break;
        case OpenNotice::openedByDefaultHandler:
            co_await Core::current().notifications().showForceOverwriteOpenInAppToast();
            break;
        case OpenNotice::opened:
            co_await Core::current().notifications().showSuccessOpenLinkToast();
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
QCoro::Task<> removeEntry(HistoryStore& store, void (HistoryStore::*remove)(qint64), qint64 id)
{
    (store.*remove)(id);
    co_return;
}

}  // namespace

const HistoryScreenTraits createdLinkTraits{
    [](HistoryStore& store, const QObject* context, EntriesListener listener) {
        return store.getCreatedLinksStreamed(context, createdEntries(std::move(listener)));
    },
    [](HistoryStore& store, const QObject* context, EntriesListener listener) {
        return QObject::connect(&store, &HistoryStore::createdLinksChanged, context,
                                createdEntries(std::move(listener)));
    },
    "getCreatedLinksStreamed",
    &HistoryStore::removeCreatedLink,
    "removeCreatedLink",
    kCreatedLinksIndex,
    [] { return HistoryScreen::tr("No links created yet"); },
    [] {
        // The Mac's file manager is Finder; every other desktop's is just the file manager.
        const QString where =
            platform::PlatformProfile::inUse().isMac()
                ? HistoryScreen::tr("Create a link by using the context menu entry in your finder.")
                : HistoryScreen::tr("Create a link by using the context menu entry in your file manager.");
        return HistoryScreen::tr("Your latest created links will be shown here.") + QLatin1Char(' ') + where;
    },
};

const HistoryScreenTraits openedLinkTraits{
    [](HistoryStore& store, const QObject* context, EntriesListener listener) {
        return store.getOpenedLinksStreamed(context, openedEntries(std::move(listener)));
    },
    [](HistoryStore& store, const QObject* context, EntriesListener listener) {
        return QObject::connect(&store, &HistoryStore::openedLinksChanged, context,
                                openedEntries(std::move(listener)));
    },
    "getOpenedLinksStreamed",
    &HistoryStore::removeOpenedLink,
    "removeOpenedLink",
    kOpenedLinksIndex,
    [] { return HistoryScreen::tr("No links opened yet"); },
    [] { return HistoryScreen::tr("Your latest opened links will be shown here."); },
};

HistoryScreen::HistoryScreen(const HistoryScreenTraits& traits, HistoryStore& store, QWidget* parent)
    : ListScreen({screenTitle(traits.screenIndex), traits.emptyHeading(), traits.emptyExplanation()}, parent),
      traits_(traits),
      store_(store)
{
    auto listener = [this](const QList<HistoryEntry>& entries) { deliver(entries); };
    subscribeToList(
        store_, QString::fromLatin1(traits_.streamName), [&] { traits_.subscribe(store_, this, listener); },
        [&] { traits_.follow(store_, this, listener); });
}

void HistoryScreen::deliver(const QList<HistoryEntry>& entries)
{
    QList<EntryBox> boxes;
    boxes.reserve(entries.size());
    for (const HistoryEntry& entry : entries) {
        const std::optional<QString> inParent =
            entry.inParent ? std::optional<QString>(QString::number(*entry.inParent)) : std::nullopt;
        boxes.append({entry.id, boxContent({entry.localPath, entry.link, inParent}),
                      [this, entry] { return makeBox(entry); }});
    }
    showEntries(boxes);
}

ExpandableBox* HistoryScreen::makeBox(const HistoryEntry& entry)
{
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
        connect(open, &QAction::triggered, this, [path = entry.localPath.value_or(QString()),
                                                  inParent = entry.inParent.value_or(false)] {
            failure::start("openRemoteUri", openEntry(path, inParent));
        });
        QAction* copy = menu->addAction(icon(IconId::Copy), tr("Copy"));
        copy->setEnabled(enabled.copy);
        connect(copy, &QAction::triggered, this, [text = entry.link.value_or(QString())] {
            failure::start("copyRemoteUriToClipboard", copyEntry(text));
        });
        QAction* remove = menu->addAction(icon(IconId::Delete), tr("Delete"));
        remove->setEnabled(enabled.remove);
        connect(remove, &QAction::triggered, this, [this, id = entry.id] {
            failure::start(traits_.removeName, removeEntry(store_, traits_.remove, id));
        });

        return body;
    };
    return new ExpandableBox(title, makeBody);
}

}  // namespace orvelle::ui
