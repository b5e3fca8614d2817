#pragma once

#include "platform/file_picker.h"

#include <functional>

namespace orvelle::platform {

// The picker of last resort for a run without a display connection: it cannot show Qt's picker,
// so it has the run start over as one with a window, which shows it. startOver replaces the
// process and returns only where it could not; the user then was never asked, and the answer is
// a cancel.
class WindowRunFilePicker : public FilePicker {
public:
    explicit WindowRunFilePicker(std::function<void()> startOver);

    QCoro::Task<std::optional<QString>> pickFile(FilePickerRequest request) override;
    QCoro::Task<std::optional<QString>> pickFolder(FolderPickerRequest request) override;

private:
    std::function<void()> startOver_;
};

}  // namespace orvelle::platform
