#include "startup_feedback.h"

#include "platform/runtime/plugin_loader.h"

#include <QtGlobal>

namespace orvelle::platform {

QString activationTokenFromEnvironment()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? startupIdFromEnvironment() : wayland;
}

QString startupIdFromEnvironment()
{
    return qEnvironmentVariable("DESKTOP_STARTUP_ID");
}

std::optional<quint32> startupIdTime(const QString& startupId)
{
    const qsizetype at = startupId.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0)
        return std::nullopt;
    const QStringView digits = QStringView(startupId).mid(at + 5);
    bool ok = false;
    const quint32 time = digits.toUInt(&ok);
    if (!ok || digits.isEmpty() || !digits.front().isDigit())
        return std::nullopt;
    return time;
}

void endStartupFeedbackOnDisplay(const QString& startupId)
{
    if (startupId.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // X11's client library and the ones it brings load only here: most runs have no id to end.
    if (StartupFeedbackEnd* end = loadPlugin<StartupFeedbackEnd>(kStartupFeedbackPlugin))
        end->endOnOwnConnection(startupId);
}

}  // namespace orvelle::platform
