#include "portal_first_file_picker.h"

#include "platform/diagnostics.h"

namespace orvelle::platform {

PortalFirstFilePicker::PortalFirstFilePicker(std::shared_ptr<FilePicker> portal,
                                             std::shared_ptr<FilePicker> otherwise)
    : portal_(std::move(portal)), otherwise_(std::move(otherwise))
{
}

void PortalFirstFilePicker::portalMissing(const PortalUnavailableError& error)
{
    diagnostics::warn(QString::fromUtf8(error.what()) + QStringLiteral("; the run's own picker asks instead"));
    portalMissing_ = true;
}

QCoro::Task<std::optional<QString>> PortalFirstFilePicker::pickFile(FilePickerRequest request)
{
    if (!portalMissing_) {
        try {
            co_return co_await portal_->pickFile(request);
        } catch (const PortalUnavailableError& error) {
            portalMissing(error);
        }
    }
    co_return co_await otherwise_->pickFile(std::move(request));
}

QCoro::Task<std::optional<QString>> PortalFirstFilePicker::pickFolder(FolderPickerRequest request)
{
    if (!portalMissing_) {
        try {
            co_return co_await portal_->pickFolder(request);
        } catch (const PortalUnavailableError& error) {
            portalMissing(error);
        }
    }
    co_return co_await otherwise_->pickFolder(std::move(request));
}

}  // namespace orvelle::platform
