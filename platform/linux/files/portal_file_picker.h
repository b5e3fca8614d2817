#pragma once

#include "portal_first_file_picker.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace orvelle::platform {

namespace portal {

// One filter of the portal's file chooser, as it takes them (a(sa(us))): a name shown to the
// user and its patterns, each a glob (kind 0) or a MIME type (kind 1).
struct FileFilterPattern {
    uint kind = 0;
    QString pattern;
};
struct FileFilter {
    QString name;
    QList<FileFilterPattern> patterns;
};
QDBusArgument& operator<<(QDBusArgument& argument, const FileFilterPattern& pattern);
const QDBusArgument& operator>>(const QDBusArgument& argument, FileFilterPattern& pattern);
QDBusArgument& operator<<(QDBusArgument& argument, const FileFilter& filter);
const QDBusArgument& operator>>(const QDBusArgument& argument, FileFilter& filter);
// Makes the filter types known to Qt's D-Bus marshalling; done by the picker itself, and by
// whoever reads filters off the bus.
void registerFileFilterTypes();

}  // namespace portal

// org.freedesktop.portal.FileChooser.OpenFile: the desktop's own file and folder dialog, shown
// by the portal's process, so a run without a display connection of its own can ask the user.
// Throws PortalUnavailableError where no portal answers, and std::runtime_error where the
// portal ends the request in any way other than a choice or a cancel.
class PortalFilePicker : public FilePicker {
public:
    // On the session bus, connected when first used.
    PortalFilePicker();
    PortalFilePicker(QDBusConnection bus, std::chrono::milliseconds callTimeout,
                     std::chrono::milliseconds choiceTimeout);

    QCoro::Task<std::optional<QString>> pickFile(FilePickerRequest request) override;
    QCoro::Task<std::optional<QString>> pickFolder(FolderPickerRequest request) override;

    // Whether a portal with a file chooser answers, asked without showing anything: a run can
    // tell before it needs a picker whether it has to be a run that shows Qt's.
    QCoro::Task<bool> available();

private:
    QCoro::Task<std::optional<QString>> open(QString title, QVariantMap options);

    std::function<QDBusConnection()> bus_;
    std::chrono::milliseconds callTimeout_;
    std::chrono::milliseconds choiceTimeout_;
};

}  // namespace orvelle::platform
