#include "dbus_file_manager.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <dbus/dbus.h>

#include <mutex>
#include <string>
#include <vector>

namespace orvelle::platform {

using namespace std::chrono_literals;

namespace {

constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

}  // namespace

// A private connection, made on the first call and used from pool threads one call at a time.
struct DBusFileManager::Bus {
    std::mutex mutex;
    QByteArray address;  // empty: the session bus
    DBusConnection* connection = nullptr;

    ~Bus() { drop(); }

    void drop()
    {
        if (!connection)
            return;
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }

    // Under the mutex. Null where there is no bus to reach; the next call tries again.
    DBusConnection* connected()
    {
        if (connection && dbus_connection_get_is_connected(connection))
            return connection;
        drop();
        DBusError error;
        dbus_error_init(&error);
        DBusConnection* made = address.isEmpty() ? dbus_bus_get_private(DBUS_BUS_SESSION, &error)
                                                 : dbus_connection_open_private(address.constData(), &error);
        if (made && !address.isEmpty() && !dbus_bus_register(made, &error)) {
            dbus_connection_close(made);
            dbus_connection_unref(made);
            made = nullptr;
        }
        dbus_error_free(&error);
        // libdbus ends the process when the bus goes away, unless told not to.
        if (made)
            dbus_connection_set_exit_on_disconnect(made, FALSE);
        connection = made;
        return connection;
    }

    // Whether the file manager answered the call without an error.
    bool call(const char* method, const std::vector<QByteArray>& uris, int timeoutMs)
    {
        std::lock_guard lock(mutex);
        DBusConnection* bus = connected();
        if (!bus)
            return false;
        DBusMessage* message = dbus_message_new_method_call(kFileManagerService, kFileManagerPath,
                                                            kFileManagerService, method);
        if (!message)
            return false;
        DBusMessageIter arguments;
        DBusMessageIter array;
        dbus_message_iter_init_append(message, &arguments);
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array);
        for (const QByteArray& uri : uris) {
            const char* text = uri.constData();
            dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &text);
        }
        dbus_message_iter_close_container(&arguments, &array);
        const char* startupId = "";
        dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &startupId);
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, message, timeoutMs, &error);
        dbus_message_unref(message);
        dbus_error_free(&error);
        if (!reply)
            return false;
        dbus_message_unref(reply);
        return true;
    }
};

DBusFileManager::DBusFileManager() : DBusFileManager(QByteArray(), 10s) {}

DBusFileManager::DBusFileManager(QByteArray busAddress, std::chrono::milliseconds timeout)
    : bus_(std::make_shared<Bus>()), timeout_(timeout)
{
    bus_->address = std::move(busAddress);
}

DBusFileManager::~DBusFileManager() = default;

QCoro::Task<bool> DBusFileManager::showItems(QStringList paths)
{
    auto request = call("ShowItems", std::move(paths));
    co_return co_await request;
}

QCoro::Task<bool> DBusFileManager::showFolders(QStringList paths)
{
    auto request = call("ShowFolders", std::move(paths));
    co_return co_await request;
}

void DBusFileManager::prepare()
{
    QThreadPool::globalInstance()->start([bus = bus_] {
        std::lock_guard lock(bus->mutex);
        bus->connected();
    });
}

QCoro::Task<bool> DBusFileManager::call(const char* method, QStringList paths)
{
    // Percent-encoded, so the bus gets the plain ASCII it takes whatever the file names are.
    std::vector<QByteArray> uris;
    for (const QString& path : paths) uris.push_back(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
    const int timeoutMs = static_cast<int>(timeout_.count());
    QFuture<bool> answered = QtConcurrent::run(
        [bus = bus_, method, uris = std::move(uris), timeoutMs] { return bus->call(method, uris, timeoutMs); });
    co_return co_await answered;
}

}  // namespace orvelle::platform
