#include "display_choice.h"

#include <QByteArray>
#include <QtGlobal>

namespace orvelle::platform {

namespace {

constexpr const char* kNoGlib = "QT_NO_GLIB";
// Set by this process, not by whoever started it.
bool plainDispatcherChosen = false;
bool startedOver = false;

}  // namespace

void preferReachableDisplay()
{
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    QByteArray platforms;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        platforms += "wayland;";
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms += "xcb;";
    qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
#endif
}

void preferPlainEventDispatcher()
{
    if (qEnvironmentVariableIsSet(kNoGlib))
        return;
    qputenv(kNoGlib, "1");
    plainDispatcherChosen = true;
}

bool isOwnVariable(std::string_view variable)
{
    return plainDispatcherChosen && variable.substr(0, variable.find('=')) == kNoGlib;
}

QProcessEnvironment environmentForPrograms()
{
    if (!plainDispatcherChosen)
        return QProcessEnvironment(QProcessEnvironment::InheritFromParent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(kNoGlib));
    return environment;
}

void withdrawOwnVariables()
{
    if (!plainDispatcherChosen)
        return;
    qunsetenv(kNoGlib);
    plainDispatcherChosen = false;
}

bool startedOverWithWindow()
{
    return startedOver;
}

void markStartedOverWithWindow()
{
    startedOver = true;
}

}  // namespace orvelle::platform
