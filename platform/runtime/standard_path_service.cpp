#include "standard_path_service.h"

#include <QDir>
#include <QStandardPaths>

namespace orvelle::platform {

QString StandardPathService::supportFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString StandardPathService::libraryFolder() const
{
    // Qt has no name for ~/Library; it is the home folder's "Library" on a Mac. Linux has no
    // such folder, and nothing below it is read there.
    return QDir::homePath() + QStringLiteral("/Library");
}

QString StandardPathService::homeFolder() const
{
    return QDir::homePath();
}

}  // namespace orvelle::platform
