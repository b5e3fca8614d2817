#include "updater.h"

#include "orvelle/build_settings.h"

namespace orvelle::updater {

QString composeUpdateUrl(const QString& channel)
{
    return QString::fromUtf8(build::kUpdateFeedBase) + QStringLiteral("Orvelle/") + channel +
           QStringLiteral("/appcast.xml");
}

}  // namespace orvelle::updater
