#pragma once

#include <QObject>

#include <optional>

namespace orvelle::platform {

enum class Appearance { light, dark };

// The desktop's light or dark appearance. Made and asked only when the window is built: a
// headless run never needs it, and asking may cost a round trip to the desktop.
class AppearanceSource : public QObject {
    Q_OBJECT

public:
    // The desktop's choice as far as it is known; nothing when it states no preference.
    virtual std::optional<Appearance> current() = 0;

signals:
    // The desktop switched, or its choice became known after current() had to guess.
    void changed();
};

}  // namespace orvelle::platform
