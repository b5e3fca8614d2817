#pragma once

#include "platform/file_manager.h"

#include <QDBusConnection>

#include <chrono>
#include <functional>

namespace orvelle::platform {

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
