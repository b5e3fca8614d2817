#pragma once

#include "platform/file_picker.h"

namespace orvelle::platform {

// QFileDialog shown with open(), so the event loop keeps running while the user chooses.
class QtFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile(FilePickerRequest request) override;
    QCoro::Task<std::optional<QString>> pickFolder(FolderPickerRequest request) override;
};

}  // namespace orvelle::platform
