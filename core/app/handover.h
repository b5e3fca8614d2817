#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace orvelle::platform {
struct MethodCall;
}

namespace orvelle::handover {

// The hand-over at start-up: the link the process was opened with, else the host's files.
// Installs the channel handler for later hand-overs.
QCoro::Task<QStringList> handleMacOSArgs();
// The host's last hand-over ("getCurrentFiles"), or nothing when there was none.
QCoro::Task<std::optional<QStringList>> getMacStartFiles();
// The core's end of "orvelle/files".
QCoro::Task<QVariant> _methodCallHandler(platform::MethodCall call);
// Paths or links handed to the running process (by the host, or dropped onto the window): one
// request, parsed and handled like the arguments of a run of their own.
void handOver(const QStringList& items);
// Links arriving while the window is open become requests of their own.
void setupMacOSLinkSub();

// The texts of the last "setCurrentFiles"; absent until the first.
const std::optional<QStringList>& hostFiles();

}  // namespace orvelle::handover
