#pragma once

#include "platform/clipboard.h"

namespace orvelle::platform {

class QtClipboard : public Clipboard {
public:
    QCoro::Task<bool> setText(QString text) override;
    QString text() const override;
};

}  // namespace orvelle::platform
