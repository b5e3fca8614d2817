#pragma once

#include "platform/appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>
#include <optional>

namespace orvelle::platform {

// The color-scheme setting of the desktop portal (org.freedesktop.appearance), which GNOME,
// KDE and the other portal backends keep in step with the desktop's own switch.
//
// The first current() sends the question and answers with the fallback until the portal does;
// changed() follows the answer if it differs, and each later SettingChanged.
class PortalAppearance : public AppearanceSource {
    Q_OBJECT

public:
    // On the session bus, connected when first asked.
    PortalAppearance();
    PortalAppearance(std::function<QDBusConnection()> bus, std::function<Appearance()> fallback);

    std::optional<Appearance> current() override;

    // The platform theme's guess: a dark window colour means a dark desktop. Only meaningful
    // before our own palette replaces the platform's.
    static Appearance paletteAppearance();

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    void ask();
    void take(std::optional<Appearance> value);

    std::function<QDBusConnection()> bus_;
    std::function<Appearance()> fallback_;
    bool asked_ = false;
    std::optional<Appearance> value_;
};

}  // namespace orvelle::platform
