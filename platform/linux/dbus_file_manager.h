#pragma once

#include "platform/file_manager.h"

#include <QDBusConnection>

#include <chrono>

namespace orvelle::platform {

// org.freedesktop.FileManager1, served by Nautilus, Dolphin, Nemo, Thunar and others.
class DBusFileManager : public FileManager {
public:
    explicit DBusFileManager(QDBusConnection bus = QDBusConnection::sessionBus(),
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));

    QCoro::Task<bool> showItems(QStringList paths) override;
    QCoro::Task<bool> showFolders(QStringList paths) override;

private:
    QCoro::Task<bool> call(QString method, QStringList paths);

    QDBusConnection bus_;
    std::chrono::milliseconds timeout_;
};

// org.freedesktop.portal.OpenURI.OpenFile with "ask": the desktop's own application chooser.
class PortalOpenWithChooser : public OpenWithChooser {
public:
    explicit PortalOpenWithChooser(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   std::chrono::milliseconds callTimeout = std::chrono::seconds(10),
                                   std::chrono::milliseconds choiceTimeout = std::chrono::minutes(10));

    QCoro::Task<Outcome> openFile(QString path) override;

private:
    QDBusConnection bus_;
    std::chrono::milliseconds callTimeout_;
    std::chrono::milliseconds choiceTimeout_;
};

}  // namespace orvelle::platform
