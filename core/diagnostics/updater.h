#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace orvelle::updater {

// The update feed of a channel: feed base, "Orvelle/", channel, "/appcast.xml".
QString composeUpdateUrl(const QString& channel);

// Updates belong to the host's update framework; the core's hook completes at once.
QCoro::Task<> update();

}  // namespace orvelle::updater
