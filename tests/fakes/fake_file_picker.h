#pragma once

#include "platform/file_picker.h"

#include <QList>

#include <deque>

namespace orvelle::platform::testing {

// Answers each pick with the next scripted answer (nullopt: the user cancelled) and records
// what was asked. Without a scripted answer the user cancels.
class FakeFilePicker : public FilePicker {
public:
    void queueAnswer(std::optional<QString> answer) { answers_.push_back(std::move(answer)); }

    const QList<FilePickerRequest>& fileRequests() const { return fileRequests_; }
    const QList<FolderPickerRequest>& folderRequests() const { return folderRequests_; }

    QCoro::Task<std::optional<QString>> pickFile(FilePickerRequest request) override
    {
        fileRequests_.append(request);
        co_return next();
    }

    QCoro::Task<std::optional<QString>> pickFolder(FolderPickerRequest request) override
    {
        folderRequests_.append(request);
        co_return next();
    }

private:
    std::optional<QString> next()
    {
        if (answers_.empty())
            return std::nullopt;
        auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    std::deque<std::optional<QString>> answers_;
    QList<FilePickerRequest> fileRequests_;
    QList<FolderPickerRequest> folderRequests_;
};

}  // namespace orvelle::platform::testing
