#pragma once

#include "platform/file_manager.h"

#include <QDBusConnection>

#include <chrono>
#include <functional>

namespace orvelle::platform {

// org.freedesktop.FileManager1, served by Nautilus, Dolphin, Nemo, Thunar and others.
class DBusFileManager : public FileManager {
public:
    // On the session bus, connected when first used: most runs never reveal a file.
    DBusFileManager();
    DBusFileManager(QDBusConnection bus, std::chrono::milliseconds timeout);

    QCoro::Task<bool> showItems(QStringList paths) override;
    QCoro::Task<bool> showFolders(QStringList paths) override;
    // Connects to the bus on a pool thread: it takes a few round trips to the bus daemon.
    void prepare() override;

private:
    QCoro::Task<bool> call(QString method, QStringList paths);

    std::function<QDBusConnection()> bus_;
    std::chrono::milliseconds timeout_;
};

// org.freedesktop.portal.OpenURI.OpenFile with "ask": the desktop's own application chooser.
class PortalOpenWithChooser : public OpenWithChooser {
public:
    // On the session bus, connected when first used.
    PortalOpenWithChooser();
    PortalOpenWithChooser(QDBusConnection bus, std::chrono::milliseconds callTimeout,
                          std::chrono::milliseconds choiceTimeout);

    QCoro::Task<Outcome> openFile(QString path) override;

private:
    std::function<QDBusConnection()> bus_;
    std::chrono::milliseconds callTimeout_;
    std::chrono::milliseconds choiceTimeout_;
};

}  // namespace orvelle::platform
