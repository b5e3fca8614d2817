#pragma once

#include <QString>

namespace orvelle::updater {

// The update feed of a channel: feed base, "Orvelle/", channel, "/appcast.xml".
QString composeUpdateUrl(const QString& channel);

}  // namespace orvelle::updater
