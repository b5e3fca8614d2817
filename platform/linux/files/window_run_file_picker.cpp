#include "window_run_file_picker.h"

#include <utility>

namespace orvelle::platform {

WindowRunFilePicker::WindowRunFilePicker(std::function<void()> startOver) : startOver_(std::move(startOver)) {}

QCoro::Task<std::optional<QString>> WindowRunFilePicker::pickFile(FilePickerRequest request)
{
    Q_UNUSED(request);
    startOver_();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> WindowRunFilePicker::pickFolder(FolderPickerRequest request)
{
    Q_UNUSED(request);
    startOver_();
    co_return std::nullopt;
}

}  // namespace orvelle::platform
