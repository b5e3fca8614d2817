#pragma once

#include "platform/file_picker.h"

#include <memory>
#include <stdexcept>

namespace orvelle::platform {

// No desktop portal with a file chooser answers on the session bus: unlike a cancel, the user
// was never asked, and a picker of our own has to ask instead.
class PortalUnavailableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The desktop's own dialog through the portal where one answers, else the given picker (Qt's,
// or a start-over as a run that shows it). The portal's picker throws PortalUnavailableError
// where none answers; from then on the process asks the other picker straight away.
class PortalFirstFilePicker : public FilePicker {
public:
    PortalFirstFilePicker(std::shared_ptr<FilePicker> portal, std::shared_ptr<FilePicker> otherwise);

    QCoro::Task<std::optional<QString>> pickFile(FilePickerRequest request) override;
    QCoro::Task<std::optional<QString>> pickFolder(FolderPickerRequest request) override;

private:
    void portalMissing(const PortalUnavailableError& error);

    std::shared_ptr<FilePicker> portal_;
    std::shared_ptr<FilePicker> otherwise_;
    bool portalMissing_ = false;
};

}  // namespace orvelle::platform
