#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace orvelle::e2e {

// Nautilus or Dolphin as far as Orvelle uses them: records each request it gets.
class FakeFileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FakeFileManagerService(QDBusConnection connection) : connection_(std::move(connection)) {}

    bool start()
    {
        return connection_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                          QDBusConnection::ExportAllSlots) &&
               connection_.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

    QStringList calls;  // "ShowItems <uri> ...", "ShowFolders <uri> ..."

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&)
    {
        calls << QStringLiteral("ShowItems ") + uris.join(QLatin1Char(' '));
        Q_EMIT called();
    }
    void ShowFolders(const QStringList& uris, const QString&)
    {
        calls << QStringLiteral("ShowFolders ") + uris.join(QLatin1Char(' '));
        Q_EMIT called();
    }

Q_SIGNALS:
    void called();

private:
    QDBusConnection connection_;
};

}  // namespace orvelle::e2e
