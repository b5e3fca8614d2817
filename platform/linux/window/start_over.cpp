#include "start_over.h"

#include "platform/runtime/display_choice.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace orvelle::platform {

namespace {

constexpr const char* kWindowRunMark = "ORVELLE_WINDOW_RUN";

}  // namespace

bool takeWindowRunMark()
{
    const bool marked = qEnvironmentVariableIsSet(kWindowRunMark);
    if (marked) {
        qunsetenv(kWindowRunMark);
        markStartedOverWithWindow();
    }
    return marked;
}

bool hasDisplayServer()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("DISPLAY");
}

QString startOverWithWindow(const QStringList& arguments)
{
    if (!hasDisplayServer())
        return QStringLiteral("there is no display to show a window on");
    if (arguments.isEmpty())
        return QStringLiteral("the command line is unknown");
    // This very program, even where the file it was started from has been replaced meanwhile.
    const QByteArray program = QFile::encodeName(QStringLiteral("/proc/self/exe"));
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(arguments.size()));
    for (const QString& argument : arguments) storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The run with a window makes its own choices of what Qt reads from the environment.
    withdrawOwnVariables();
    qputenv(kWindowRunMark, "1");
    ::execv(program.constData(), argv.data());
    const int error = errno;
    qunsetenv(kWindowRunMark);
    return QString::fromLocal8Bit(std::strerror(error));
}

QString StartOverWithWindow::startOver()
{
    return startOverWithWindow(QCoreApplication::arguments());
}

}  // namespace orvelle::platform
