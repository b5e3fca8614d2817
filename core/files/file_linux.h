#pragma once

// The file actions on a Linux desktop: the file manager over D-Bus, the desktop portal's
// application chooser, xdg-open where neither answers.

#include "file_actions.h"
#include "platform/file_manager.h"
#include "platform/file_picker.h"
#include "platform/process_runner.h"

#include <optional>

namespace orvelle::file {

// The command line a desktop entry's Exec key gives for opening one file, or nothing when the
// entry cannot launch anything. The file always stays one argument.
std::optional<QStringList> desktopEntryCommand(const QString& entryText, const QString& entryPath,
                                               const QString& filePath);

class LinuxFileActions : public FileActions {
public:
    // fileManager may be null: a desktop without one on the bus gets folders from xdg-open. The
    // chooser's source may give null: the user then picks an application's desktop entry.
    LinuxFileActions(std::shared_ptr<platform::ProcessRunner> runner,
                     std::shared_ptr<platform::FileManager> fileManager,
                     ServiceSource<platform::OpenWithChooser> chooser, ServiceSource<platform::FilePicker> picker);

    QCoro::Task<bool> openFileOnSystem(QString path) override;
    QCoro::Task<bool> openFolderOnSystem(QString path, bool inParent) override;
    QCoro::Task<bool> openFileWithOpenWith(QString path) override;
    QCoro::Task<OpenerAnswer> openFileInApp(QString path) override;
    QStringList systemFolders() const override;
    QStringList defaultBlockedExtensions() const override;

private:
    QCoro::Task<platform::ProcessResult> xdgOpen(QString target);
    QCoro::Task<bool> showInFileManager(QString path, bool revealInParent);

    std::shared_ptr<platform::ProcessRunner> runner_;
    std::shared_ptr<platform::FileManager> fileManager_;
    ServiceSource<platform::OpenWithChooser> chooser_;
    ServiceSource<platform::FilePicker> picker_;
};

}  // namespace orvelle::file
