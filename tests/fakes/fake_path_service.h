#pragma once

#include "platform/path_service.h"

#include <QHash>

namespace orvelle::platform::testing {

// Points every folder of the application at a folder the test owns.
class FakePathService : public PathService {
public:
    explicit FakePathService(QString root)
        : root_(std::move(root)), downloadFolder_(root_ + QStringLiteral("/home/Downloads"))
    {
    }

    QString supportFolder() const override { return root_ + QStringLiteral("/support"); }
    QString libraryFolder() const override { return root_ + QStringLiteral("/home/Library"); }
    QString homeFolder() const override { return root_ + QStringLiteral("/home"); }
    QString configFolder() const override { return root_ + QStringLiteral("/home/.config"); }
    QString homeFolderOfUser(const QString& userName) const override { return userHomes_.value(userName); }
    QString downloadFolder() const override { return downloadFolder_; }
    QString currentUserName() const override { return currentUserName_; }
    QString runtimeFolder() const override { return root_ + QStringLiteral("/run/user/1000"); }

    // Accounts the fake account database knows; any other user name is unknown.
    void setHomeFolderOfUser(const QString& userName, const QString& folder) { userHomes_.insert(userName, folder); }
    // A download folder elsewhere, as xdg-user-dirs may name it.
    void setDownloadFolder(const QString& folder) { downloadFolder_ = folder; }
    // The account the fake account database says the process runs as; none unless set.
    void setCurrentUserName(const QString& userName) { currentUserName_ = userName; }

private:
    QString root_;
    QHash<QString, QString> userHomes_;
    QString downloadFolder_;
    QString currentUserName_;
};

}  // namespace orvelle::platform::testing
