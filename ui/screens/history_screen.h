#pragma once

#include "ui/screens/list_screen.h"

#include <QList>
#include <QMetaObject>

#include <functional>

namespace orvelle {
class HistoryStore;
}

namespace orvelle::ui {

// What sets the created-link and the opened-link screen apart: the stream and the delete
// operation of the store, the texts, and which fields of the entity fill an entry.
struct HistoryScreenTraits {
    using EntriesListener = std::function<void(const QList<HistoryEntry>&)>;

    // Subscribes to the stream (the listener is called at once); throws what the store throws.
    QMetaObject::Connection (*subscribe)(HistoryStore& store, const QObject* context, EntriesListener listener);
    // Only the later deliveries: what a screen keeps when the subscription failed.
    QMetaObject::Connection (*follow)(HistoryStore& store, const QObject* context, EntriesListener listener);
    const char* streamName;
    void (HistoryStore::*remove)(qint64 id);
    const char* removeName;
    int screenIndex;  // the page title is the pane entry's
    QString (*emptyHeading)();
    QString (*emptyExplanation)();
};

extern const HistoryScreenTraits createdLinkTraits;
extern const HistoryScreenTraits openedLinkTraits;

// The links made or opened on this machine, newest first: each can be opened again, its link
// copied, or the entry deleted.
class HistoryScreen : public ListScreen {
    Q_OBJECT

public:
    HistoryScreen(const HistoryScreenTraits& traits, HistoryStore& store, QWidget* parent = nullptr);

private:
    void deliver(const QList<HistoryEntry>& entries);
    ExpandableBox* makeBox(const HistoryEntry& entry);

    const HistoryScreenTraits& traits_;
    HistoryStore& store_;
};

class CreatedLinkScreen : public HistoryScreen {
    Q_OBJECT

public:
    explicit CreatedLinkScreen(HistoryStore& store, QWidget* parent = nullptr)
        : HistoryScreen(createdLinkTraits, store, parent)
    {
    }
};

class OpenedLinkScreen : public HistoryScreen {
    Q_OBJECT

public:
    explicit OpenedLinkScreen(HistoryStore& store, QWidget* parent = nullptr)
        : HistoryScreen(openedLinkTraits, store, parent)
    {
    }
};

}  // namespace orvelle::ui
