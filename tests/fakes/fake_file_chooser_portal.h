#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace orvelle::testing {

// The desktop portal's file chooser: records each OpenFile call and answers it, after the
// call's reply, with the Response it is set up to give, from the request object the portal's
// rules name (the caller's unique name and its handle_token).
class FakeFileChooserPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakeFileChooserPortal(QDBusConnection connection) : connection_(std::move(connection)) {}

    bool start()
    {
        return connection_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
               connection_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    struct Call {
        QString parentWindow;
        QString title;
        QVariantMap options;
        QString requestPath;
    };
    QList<Call> calls;

    // What the next answer says: 0 chosen (with these URIs), 1 cancelled, 2 ended otherwise.
    uint response = 0;
    QStringList uris;
    // A stray answer first, for a request of another client, carrying this URI.
    QString strayUri;

    uint version() const { return 4; }

    void respond(const QString& path, uint code, const QStringList& chosen)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        QVariantMap results;
        if (code == 0)
            results.insert(QStringLiteral("uris"), chosen);
        signal << code << results;
        connection_.send(signal);
    }

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString& parentWindow, const QString& title, const QVariantMap& options,
                             const QDBusMessage& message)
    {
        QString sender = message.service();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString requests = QStringLiteral("/org/freedesktop/portal/desktop/request/");
        const QString path =
            requests + sender + QLatin1Char('/') + options.value(QStringLiteral("handle_token")).toString();
        calls.append({parentWindow, title, options, path});
        QTimer::singleShot(0, this, [this, path, requests, code = response, chosen = uris, stray = strayUri] {
            if (!stray.isEmpty()) {
                respond(requests + QStringLiteral("1_99/other"), 0, {stray});
                respond(path + QStringLiteral("x"), 0, {stray});
            }
            respond(path, code, chosen);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection connection_;
};

}  // namespace orvelle::testing
