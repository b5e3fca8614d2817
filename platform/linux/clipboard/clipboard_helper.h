#pragma once

#include "platform/process_runner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvelle::platform {

// A program that serves the clipboard after we end, and the one that reads it back.
struct ClipboardHelper {
    QString copyProgram;
    QStringList copyArguments;
    QString pasteProgram;
    QStringList pasteArguments;

    static ClipboardHelper xclip();
    static ClipboardHelper wlCopy();
};

// The helpers that fit a desktop, best first, whether installed or not. `platform` names the
// display server a Qt window would talk to ("xcb", "wayland"); any other (Qt's offscreen
// platform) has no clipboard to serve. x11 and wayland say whether DISPLAY and WAYLAND_DISPLAY
// are set.
QList<ClipboardHelper> clipboardHelpersFor(const QString& platform, bool x11, bool wayland);

// Hands a text to a clipboard helper on its standard input and pastes until the clipboard
// returns it: the helper goes to the background before its claim on the clipboard has reached
// the display server, so its exit status alone does not say that a paste gets the text.
class ClipboardHandOver {
public:
    struct Options {
        // The absolute path of an installed program, or empty.
        std::function<QString(const QString&)> findProgram;
        // How long the helper may take to read the text and go to the background.
        std::chrono::milliseconds helperTimeout = std::chrono::seconds(5);
        // How long after that a paste may still miss the text before we give up on the helper.
        std::chrono::milliseconds takeOverTimeout = std::chrono::seconds(3);
        std::chrono::milliseconds takeOverPollInterval = std::chrono::milliseconds(5);
        // Whether this process still owns the clipboard: a paste of our own text proves nothing
        // then. Nothing where the platform cannot tell.
        std::function<std::optional<bool>()> ownsClipboard = [] { return std::optional<bool>(false); };
    };

    // What one paste, read back after the helper took the text, says about the hand-over.
    struct Paste {
        // The paste program ran and read the clipboard...
        bool read = false;
        // ...and got the copied text.
        bool sameText = false;
        // Whether this process still owns the clipboard; nothing where the platform cannot tell.
        std::optional<bool> ownsClipboard;
        // The helper has had all the time it gets.
        bool late = false;
    };
    enum class Verdict {
        // The helper serves the text.
        Served,
        // Not yet; paste again.
        Waiting,
        // Someone else's text, or still ours, after all that time: the helper never took it.
        NotTaken,
        // No paste could read the clipboard: the helper's word is all there is.
        Unreadable,
    };
    static Verdict judge(const Paste& paste);

    struct Outcome {
        enum class Kind {
            // A paste returned the text.
            Served,
            // The helper took the text, but no paste could look (no paste program, or one that
            // cannot read the clipboard).
            Unverified,
            // The helper program is not installed.
            NotInstalled,
            // The helper could not start, failed, or never took the clipboard.
            Failed,
        };
        Kind kind = Kind::Failed;
        // Why not, for a log line ("xclip failed with status 1"); empty when the helper serves.
        QString reason;

        bool serves() const { return kind == Kind::Served || kind == Kind::Unverified; }
    };

    ClipboardHandOver(std::shared_ptr<ProcessRunner> runner, Options options);

    QCoro::Task<Outcome> serveThrough(ClipboardHelper helper, QByteArray text) const;
    // The helpers in turn until one serves the text. When none does: NotInstalled if no helper
    // is installed, Failed otherwise, with every helper's reason.
    QCoro::Task<Outcome> serveThroughFirst(QList<ClipboardHelper> helpers, QByteArray text) const;

private:
    std::shared_ptr<ProcessRunner> runner_;
    Options options_;
};

}  // namespace orvelle::platform
