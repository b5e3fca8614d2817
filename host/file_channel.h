#pragma once

#include "platform/runtime/method_channel.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace orvelle::host {

// The host end of the "orvelle/files" channel, with the files handed to the application: the
// main window's part that exists from the start, since the core asks for the files at once and a
// headless run never makes the window itself.
class FileChannel {
public:
    explicit FileChannel(platform::BinaryMessenger& messenger);

    // A hand-over: remembered for the core's "getCurrentFiles" and pushed to it as
    // "setCurrentFiles" (lost when the core does not listen yet, which then asks). An empty list
    // is ignored.
    void openFiles(const QStringList& files);

    const std::optional<QStringList>& currentFiles() const { return currentFiles_; }

private:
    std::optional<QStringList> currentFiles_;
    std::unique_ptr<platform::MethodChannel> channel_;
};

}  // namespace orvelle::host
