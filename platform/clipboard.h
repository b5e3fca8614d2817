#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace orvelle::platform {

// The system clipboard, plain text only.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Completes when the clipboard has taken the text, a paste gets it from now on, and answers
    // true; or when it is clear that it did not take it (no display server, no helper, a
    // compositor that refuses), and answers false: the caller must not tell the user it is there.
    virtual QCoro::Task<bool> setText(QString text) = 0;
    virtual QString text() const = 0;
    // Completes when what was copied no longer needs this process to be pasted; a run that
    // ends awaits it first.
    virtual QCoro::Task<> settle() { co_return; }
};

}  // namespace orvelle::platform
