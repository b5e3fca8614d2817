#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/prctl.h>

#include <csignal>

namespace orvelle::testing {

// A D-Bus session bus of the test's own: no service on it can be activated, and nothing the
// test registers meets another test running in parallel.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        if (!dir_.isValid())
            return;
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(dir_.path())
                       .toUtf8());
        file.close();
        // A test that is killed on a timeout must not leave its bus behind.
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10000))
            return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        previousAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Programs the test starts find this bus as their session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    }

    ~PrivateSessionBus()
    {
        for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    bool isUp() const { return !address_.isEmpty(); }
    QString address() const { return address_; }

    // A new connection of its own to this bus, with its own unique name.
    QDBusConnection connect(const QString& name)
    {
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QByteArray previousAddress_;
    QStringList names_;
};

}  // namespace orvelle::testing
