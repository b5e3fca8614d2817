#pragma once

#include "platform/url_opener.h"

namespace orvelle::platform {

class QtUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> canOpenUrl(QUrl url) override;
    QCoro::Task<bool> openUrl(QUrl url) override;
};

}  // namespace orvelle::platform
