// The least any Qt program does for a headless run's outcome: create the application, put a
// text on the clipboard, send one desktop notification over D-Bus, exit. The whole-process
// benchmark holds orvelle's runs against this.
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString text = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("https://orvelle.app/link?p=");
    QApplication::clipboard()->setText(text);

    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Baseline") << 0u << QString() << QStringLiteral("Web link created")
           << QStringLiteral("Link copied to clipboard") << QStringList() << QVariantMap() << -1;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(notify);
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}
