#pragma once

#include "platform/url_opener.h"

#include <QList>

namespace orvelle::platform::testing {

class FakeUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> openUrl(QUrl url) override
    {
        opened_.append(url);
        co_return answer_;
    }
    void setAnswer(bool answer) { answer_ = answer; }
    const QList<QUrl>& opened() const { return opened_; }

private:
    QList<QUrl> opened_;
    bool answer_ = true;
};

}  // namespace orvelle::platform::testing
