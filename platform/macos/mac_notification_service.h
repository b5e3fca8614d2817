#pragma once

#include "platform/notification_service.h"

#include <memory>

namespace orvelle::platform {

// Notifications through the UserNotifications framework. The framework itself tells a process
// that a click launched it, so no keeper is needed on a Mac.
std::shared_ptr<NotificationService> makeMacNotificationService();

}  // namespace orvelle::platform
