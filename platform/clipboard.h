#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace orvelle::platform {

// The system clipboard, plain text only.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Completes when the clipboard has taken the text.
    virtual QCoro::Task<> setText(QString text) = 0;
    virtual QString text() const = 0;
};

}  // namespace orvelle::platform
