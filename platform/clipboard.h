#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace orvelle::platform {

// The system clipboard, plain text only.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Completes when the clipboard has taken the text: a paste gets it from now on.
    virtual QCoro::Task<> setText(QString text) = 0;
    virtual QString text() const = 0;
    // Completes when what was copied no longer needs this process to be pasted; a run that
    // ends awaits it first.
    virtual QCoro::Task<> settle() { co_return; }
};

}  // namespace orvelle::platform
