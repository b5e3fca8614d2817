#pragma once

#include <QString>

#include <functional>

namespace orvelle::platform::diagnostics {

// Where the platform layer's warnings go. The platform layer sits below the application's log,
// so the application points this at its log once the log is open; until then, and when nothing
// is set, warnings go to Qt's message output.
using WarningSink = std::function<void(const QString&)>;
void setWarningSink(WarningSink sink);
void warn(const QString& message);

}  // namespace orvelle::platform::diagnostics
