#pragma once

#include "platform/url_opener.h"

#include <QList>

namespace orvelle::platform::testing {

class FakeUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> canOpenUrl(QUrl url) override
    {
        asked_.append(url);
        co_return canOpen_;
    }
    QCoro::Task<bool> openUrl(QUrl url) override
    {
        opened_.append(url);
        co_return answer_;
    }
    void setAnswer(bool answer) { answer_ = answer; }
    void setCanOpen(bool canOpen) { canOpen_ = canOpen; }
    const QList<QUrl>& asked() const { return asked_; }
    const QList<QUrl>& opened() const { return opened_; }

private:
    QList<QUrl> asked_;
    QList<QUrl> opened_;
    bool answer_ = true;
    bool canOpen_ = true;
};

}  // namespace orvelle::platform::testing
