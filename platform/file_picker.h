#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvelle::platform {

struct FilePickerRequest {
    QString title;
    // Empty: the picker's own choice.
    QString startFolder;
    // Accepted file name extensions without the dot ("app", "pdf"); empty accepts everything.
    QStringList extensions;
};

struct FolderPickerRequest {
    QString title;
    QString startFolder;
};

// The system's pickers. They are modal for the user but never block the event loop; an empty
// answer means the user cancelled.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickFile(FilePickerRequest request) = 0;
    virtual QCoro::Task<std::optional<QString>> pickFolder(FolderPickerRequest request) = 0;
};

}  // namespace orvelle::platform
