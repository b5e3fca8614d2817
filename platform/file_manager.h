#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace orvelle::platform {

// The desktop's file manager as reached over the session bus (org.freedesktop.FileManager1).
class FileManager {
public:
    virtual ~FileManager() = default;
    // Shows each item selected inside its folder. False: no file manager answered.
    virtual QCoro::Task<bool> showItems(QStringList paths) = 0;
    // Opens each folder. False: no file manager answered.
    virtual QCoro::Task<bool> showFolders(QStringList paths) = 0;
    // Something will be shown or opened soon: whatever reaching the file manager takes may be
    // done now, off the event loop. Never fails.
    virtual void prepare() {}
};

// The desktop's "open with" chooser (portal org.freedesktop.portal.OpenURI with "ask").
class OpenWithChooser {
public:
    enum class Outcome {
        opened,       // the user picked an application and the file was handed to it
        cancelled,    // the user closed the chooser
        failed,       // the portal answered but could not open the file
        unavailable,  // no portal answered
    };
    virtual ~OpenWithChooser() = default;
    virtual QCoro::Task<Outcome> openFile(QString path) = 0;
};

}  // namespace orvelle::platform
