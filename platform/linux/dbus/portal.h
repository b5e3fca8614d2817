#pragma once

#include <QString>

namespace orvelle::platform::portal {

// Where the desktop portal answers on the session bus; each service is an interface there.
inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

}  // namespace orvelle::platform::portal
