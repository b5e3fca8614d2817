#pragma once

// The application's side of the notification keeper (see keeper_protocol.h for what they say
// and notification_keeper_main.cpp for the keeper itself).

#include "keeper/keeper_protocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvelle::platform {

// What a run hands to its keeper.
struct KeeperRequest {
    QString title;
    QString body;
    std::optional<QString> payload;
    // Started on a click, with the payload argument; normally the application.
    QString launchProgram;
    std::chrono::milliseconds lifetime = kMaxKeeperLifetime;
    // "NAME=value" each, as the process has them.
    std::vector<std::string> environment;

    QByteArray encode() const;
    static std::optional<KeeperRequest> decode(const QByteArray& bytes);
};

// Removes the payload argument of a click-started run from the arguments (the core never sees
// it) and remembers the payload for the launch query.
QStringList takeNotificationLaunchArgument(QStringList arguments);

// The payload remembered by takeNotificationLaunchArgument, if this run was started by a click.
std::optional<QString> notificationLaunchPayload();
void setNotificationLaunchPayloadForTests(std::optional<QString> payload);

}  // namespace orvelle::platform
