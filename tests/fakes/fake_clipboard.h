#pragma once

#include "platform/clipboard.h"

#include <QStringList>

namespace orvelle::platform::testing {

// Keeps every text put on it; text() is the last one. One that refuses, as a desktop without a
// clipboard helper does, keeps nothing and says so.
class FakeClipboard : public Clipboard {
public:
    QCoro::Task<bool> setText(QString text) override
    {
        if (refuses)
            co_return false;
        history_.append(text);
        co_return true;
    }
    QString text() const override { return history_.isEmpty() ? QString() : history_.last(); }
    const QStringList& history() const { return history_; }

    bool refuses = false;

private:
    QStringList history_;
};

}  // namespace orvelle::platform::testing
