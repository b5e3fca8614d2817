#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

namespace orvelle::testing {

// The desktop portal's Settings interface, holding only the colour scheme.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // nestedReply: answer Read as portals before version 2 do, a variant inside a variant.
    FakePortalSettings(QDBusConnection connection, uint colorScheme, bool nestedReply)
        : connection_(std::move(connection)), colorScheme_(colorScheme), nestedReply_(nestedReply)
    {
    }

    bool start()
    {
        return connection_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                          QDBusConnection::ExportAllSlots) &&
               connection_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    void change(const QString& group, const QString& key, uint colorScheme)
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            colorScheme_ = colorScheme;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(colorScheme));
        connection_.send(signal);
    }

    int reads = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message)
    {
        ++reads;
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            connection_.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                      QStringLiteral("no such setting")));
            return {};
        }
        const QVariant value = QVariant::fromValue(colorScheme_);
        return nestedReply_ ? QDBusVariant(QVariant::fromValue(QDBusVariant(value))) : QDBusVariant(value);
    }

private:
    QDBusConnection connection_;
    uint colorScheme_;
    bool nestedReply_;
};

}  // namespace orvelle::testing
