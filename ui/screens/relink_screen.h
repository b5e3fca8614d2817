#pragma once

#include "core/models/data_models.h"
#include "ui/screens/list_screen.h"

namespace orvelle {
class HistoryStore;
namespace notifications {
class NotificationCentre;
}
}  // namespace orvelle

namespace orvelle::ui {

class MessageBar;

// The folders the user chose for paths that links name but this machine lacks: each pair can be
// pointed at a new folder or deleted.
class RelinkScreen : public ListScreen {
    Q_OBJECT

public:
    // A relink's outcome is told through the centre's notifications.
    RelinkScreen(HistoryStore& store, notifications::NotificationCentre& centre, QWidget* parent = nullptr);

    MessageBar* messageBar() const { return messageBar_; }
    // Whether the entry is still listed.
    bool showsEntry(qint64 id) const;

private:
    ExpandableBox* makeBox(int row) override;

    HistoryStore& store_;
    notifications::NotificationCentre& centre_;
    MessageBar* messageBar_;
};

}  // namespace orvelle::ui
