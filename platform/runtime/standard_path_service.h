#pragma once

#include "platform/path_service.h"

namespace orvelle::platform {

// Folders as Qt's QStandardPaths reports them for the running application.
class StandardPathService : public PathService {
public:
    QString supportFolder() const override;
    QString libraryFolder() const override;
    QString homeFolder() const override;
    QString configFolder() const override;
    QString homeFolderOfUser(const QString& userName) const override;
    QString downloadFolder() const override;
    QString currentUserName() const override;
    QString runtimeFolder() const override;
};

}  // namespace orvelle::platform
