#pragma once

// Finder and "open": the file actions on a Mac.

#include "file_actions.h"
#include "platform/file_picker.h"
#include "platform/process_runner.h"

namespace orvelle::file {

// An AppleScript string literal naming exactly this text.
QString appleScriptString(const QString& text);
QString revealScript(const QString& path);
QString openFolderScript(const QString& path);
QString activateFinderScript();
QString openWithScript(const QString& applicationPath, const QString& path);

class MacFileActions : public FileActions {
public:
    // osMajorVersion: the system's major version, which decides how "open with" hands the file
    // over.
    MacFileActions(std::shared_ptr<platform::ProcessRunner> runner, ServiceSource<platform::FilePicker> picker,
                   int osMajorVersion);

    QCoro::Task<bool> openFileOnSystem(QString path) override;
    QCoro::Task<bool> openFolderOnSystem(QString path, bool inParent) override;
    QCoro::Task<bool> openFileWithOpenWith(QString path) override;
    QCoro::Task<OpenerAnswer> openFileInApp(QString path) override;
    QStringList systemFolders() const override;
    QStringList defaultBlockedExtensions() const override;

private:
    QCoro::Task<bool> runScript(QString script);

    std::shared_ptr<platform::ProcessRunner> runner_;
    ServiceSource<platform::FilePicker> picker_;
    int osMajorVersion_;
};

}  // namespace orvelle::file
