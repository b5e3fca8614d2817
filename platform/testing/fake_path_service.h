#pragma once

#include "platform/path_service.h"

#include <QHash>

namespace orvelle::platform::testing {

// Points every folder of the application at a folder the test owns.
class FakePathService : public PathService {
public:
    explicit FakePathService(QString root) : root_(std::move(root)) {}

    QString supportFolder() const override { return root_ + QStringLiteral("/support"); }
    QString libraryFolder() const override { return root_ + QStringLiteral("/home/Library"); }
    QString homeFolder() const override { return root_ + QStringLiteral("/home"); }
    QString configFolder() const override { return root_ + QStringLiteral("/home/.config"); }
    QString homeFolderOfUser(const QString& userName) const override { return userHomes_.value(userName); }
    QString currentUserName() const override { return currentUserName_; }
    QString runtimeFolder() const override { return root_ + QStringLiteral("/run/user/1000"); }

    // Accounts the fake account database knows; any other user name is unknown.
    void setHomeFolderOfUser(const QString& userName, const QString& folder) { userHomes_.insert(userName, folder); }
    // The account the fake account database says the process runs as; none unless set.
    void setCurrentUserName(const QString& userName) { currentUserName_ = userName; }

private:
    QString root_;
    QHash<QString, QString> userHomes_;
    QString currentUserName_;
};

}  // namespace orvelle::platform::testing
