#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

namespace orvelle::platform {

// Opens a web address in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
};

}  // namespace orvelle::platform
