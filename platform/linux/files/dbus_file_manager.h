#pragma once

#include "platform/file_manager.h"

#include <QByteArray>

#include <chrono>
#include <memory>

namespace orvelle::platform {

// org.freedesktop.FileManager1, served by Nautilus, Dolphin, Nemo, Thunar and others.
//
// Written against libdbus, and built into the executable, not against Qt D-Bus: revealing is
// what most link-opening runs do, and Qt D-Bus with the libraries it brings would add to each of
// them the memory the process benchmark shows. The calls block a pool thread, never the event loop.
class DBusFileManager : public FileManager {
public:
    // On the session bus.
    DBusFileManager();
    // On the bus at that address, asking with that timeout.
    DBusFileManager(QByteArray busAddress, std::chrono::milliseconds timeout);
    ~DBusFileManager() override;

    QCoro::Task<bool> showItems(QStringList paths) override;
    QCoro::Task<bool> showFolders(QStringList paths) override;
    // Connects to the bus on a pool thread: it takes a few round trips to the bus daemon.
    void prepare() override;

private:
    struct Bus;
    QCoro::Task<bool> call(const char* method, QStringList paths);

    std::shared_ptr<Bus> bus_;
    std::chrono::milliseconds timeout_;
};

}  // namespace orvelle::platform
