#include "updater.h"

#include "orvelle/build_settings.h"

namespace orvelle::updater {

QString composeUpdateUrl(const QString& channel)
{
    return QString::fromUtf8(build::kUpdateFeedBase) + QStringLiteral("Orvelle/") + channel +
           QStringLiteral("/appcast.xml");
}

QCoro::Task<> update()
{
    co_return;
}

}  // namespace orvelle::updater
