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

// The process's arguments (with the program name) split into the payload argument a keeper puts
// in front when a click starts Orvelle, and the rest, which the core sees.
struct NotificationLaunchArgument {
    QStringList arguments;
    // The clicked notification's payload; none for a run a click did not start.
    std::optional<QString> payload;
};
NotificationLaunchArgument takeNotificationLaunchArgument(QStringList arguments);

}  // namespace orvelle::platform
