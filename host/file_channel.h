#pragma once

#include "platform/runtime/method_channel.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace orvelle::host {

// The host end of the "orvelle/files" channel, with the files handed to the application.
class FileChannel {
public:
    explicit FileChannel(platform::BinaryMessenger& messenger);

    // A hand-over from the system: remembered for the core's "getCurrentFiles" and pushed to it.
    void openFiles(const QStringList& files);

    const std::optional<QStringList>& currentFiles() const { return currentFiles_; }

private:
    std::optional<QStringList> currentFiles_;
    std::unique_ptr<platform::MethodChannel> channel_;
};

}  // namespace orvelle::host
