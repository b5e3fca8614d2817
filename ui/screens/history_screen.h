#pragma once

#include "ui/screens/list_screen.h"

namespace orvelle {
class HistoryStore;
namespace notifications {
class NotificationCentre;
}
}  // namespace orvelle

namespace orvelle::ui {

// The links made or opened on this machine, newest first: each can be opened again, its link
// copied, or the entry deleted. What sets the two screens apart is their model, their texts and
// the store's delete operation.
class HistoryScreen : public ListScreen {
    Q_OBJECT

protected:
    // An entry opened again is told through the centre's notifications.
    HistoryScreen(notifications::NotificationCentre& centre, int screenIndex, const QString& emptyHeading,
                  const QString& emptyExplanation, QWidget* parent);

    // Deletes the entry from the store; the list follows through the model.
    virtual void removeEntry(qint64 id) = 0;

private:
    HistoryEntry entryAt(int row) const;
    ExpandableBox* makeBox(int row) override;

    notifications::NotificationCentre& centre_;
};

class CreatedLinkScreen : public HistoryScreen {
    Q_OBJECT

public:
    CreatedLinkScreen(HistoryStore& store, notifications::NotificationCentre& centre, QWidget* parent = nullptr);

private:
    void removeEntry(qint64 id) override;

    HistoryStore& store_;
};

class OpenedLinkScreen : public HistoryScreen {
    Q_OBJECT

public:
    OpenedLinkScreen(HistoryStore& store, notifications::NotificationCentre& centre, QWidget* parent = nullptr);

private:
    void removeEntry(qint64 id) override;

    HistoryStore& store_;
};

}  // namespace orvelle::ui
