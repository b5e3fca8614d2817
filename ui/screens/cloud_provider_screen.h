#pragma once

#include "core/models/app_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orvelle::ui {

class ExpandableBox;

// One detected drive as the page shows it.
struct CloudProvider {
    QString name;
    QStringList rootFolders;

    friend bool operator==(const CloudProvider&, const CloudProvider&) = default;
};

// The drives of the map under their shown names, ordered by those names code unit by code unit:
// "Dropbox" before "Google Drive", and any name starting in lower case after all capitals.
QList<CloudProvider> cloudProviders(const CloudDrivePathMap& drives);

// Which cloud-synchronised folders this machine has, as found when the window opened: the
// folders a link replaces by a placeholder. Nothing to change here.
class CloudProviderScreen : public QWidget {
    Q_OBJECT

public:
    explicit CloudProviderScreen(QWidget* parent = nullptr);

    // The providers' boxes, in their order; none when nothing was detected.
    QList<ExpandableBox*> providerBoxes() const { return boxes_; }

private:
    QWidget* makeBox(const CloudProvider& provider);

    QList<ExpandableBox*> boxes_;
};

}  // namespace orvelle::ui
