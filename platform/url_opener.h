#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace orvelle::platform {

// Opens a web address in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the system has something to open the address with; asked before openUrl.
    virtual QCoro::Task<bool> canOpenUrl(QUrl url) = 0;
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
};

}  // namespace orvelle::platform
