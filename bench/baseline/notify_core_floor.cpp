// The floor of a headless run: the same outcome as the bare Qt program (the text on the
// clipboard, one notification), reached without a display connection. A Qt Core program hands the
// text to the clipboard helper on its standard input (wl-copy on Wayland, xclip elsewhere), which
// serves it after the program has ended, then sends the notification over D-Bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QVariantMap>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString text = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("https://orvelle.app/link?p=");

    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    QProcess helper;
    if (wayland)
        helper.start(QStringLiteral("wl-copy"), {QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8")});
    else
        helper.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!helper.waitForStarted())
        return 1;
    helper.write(text.toUtf8());
    helper.closeWriteChannel();
    // Both helpers leave a child of their own to serve the text and end once they have read it.
    if (!helper.waitForFinished() || helper.exitCode() != 0)
        return 1;

    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Floor") << 0u << QString() << QStringLiteral("Web link created")
           << QStringLiteral("Link copied to clipboard") << QStringList() << QVariantMap() << -1;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(notify);
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}
