#include "startup_feedback.h"

#include "platform/code_location.h"

#include <QFileInfo>
#include <QLibrary>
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
    const std::optional<CodeLocation> self = locateCode(reinterpret_cast<const void*>(&endStartupFeedbackOnDisplay));
    if (!self)
        return;
    QLibrary module(QFileInfo(self->image).absolutePath() + QStringLiteral("/OrvelleStartupFeedback"));
    using End = void(const char*);
    if (auto* end = reinterpret_cast<End*>(module.resolve("orvelleEndStartupFeedback")))
        end(startupId.toUtf8().constData());
}

}  // namespace orvelle::platform
