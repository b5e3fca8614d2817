#pragma once

#include "platform/clipboard.h"

#include <QStringList>

namespace orvelle::platform::testing {

// Keeps every text put on it; text() is the last one.
class FakeClipboard : public Clipboard {
public:
    QCoro::Task<> setText(QString text) override
    {
        history_.append(text);
        co_return;
    }
    QString text() const override { return history_.isEmpty() ? QString() : history_.last(); }
    const QStringList& history() const { return history_; }

private:
    QStringList history_;
};

}  // namespace orvelle::platform::testing
