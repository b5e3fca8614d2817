#pragma once

#include "platform/clipboard.h"
#include "platform/linux/clipboard/clipboard_helper.h"
#include "platform/process_runner.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvelle::platform {

// The clipboard of a Linux desktop for a run that has no display connection of its own: the
// text goes straight to the helper that serves it after the run (wl-copy on Wayland, xclip on
// X11), and a copy is done once a paste returns it. Nothing here needs a GUI application, so a
// run with a QCoreApplication can copy.
//
// The helper is chosen as a window run's clipboard chooses it: the display server Qt would
// talk to first (QT_QPA_PLATFORM, else Wayland where WAYLAND_DISPLAY is set, else X11), then
// the other one. A run told to use Qt's offscreen platform, or with neither variable set, has
// no clipboard to put the text on.
class HelperClipboard : public Clipboard {
public:
    struct Options {
        std::function<QString(const char*)> environmentVariable;
        // findProgram and the helper's time limits; this process never owns the clipboard.
        ClipboardHandOver::Options handOver;
    };
    static Options defaultOptions();

    // How a copy went, to log and to print on a terminal.
    struct Result {
        enum class Outcome {
            // A paste returns the text.
            Copied,
            // The helper took the text; no paste could confirm it.
            Unverified,
            // There is no display server to put the text on.
            NoDisplayServer,
            // None of the helpers for this display server is installed.
            NoHelper,
            // The helpers failed (with `detail` saying how).
            Failed,
        };
        Outcome outcome = Outcome::Failed;
        // For NoDisplayServer and NoHelper, what is missing; for Failed, each helper's failure.
        QString detail;

        bool onClipboard() const { return outcome == Outcome::Copied || outcome == Outcome::Unverified; }
        // One line in English for the log and the terminal.
        QString message() const;
    };

    explicit HelperClipboard(std::shared_ptr<ProcessRunner> runner, Options options = defaultOptions());

    // Hands the text to the first helper that serves it. Copies are served in the order they
    // were asked for, so the last one asked for is the one left on the clipboard.
    QCoro::Task<Result> copy(QString text);

    // As copy, answering whether the text is on the clipboard (copied or unverified); a copy
    // that did not reach it goes to the platform's warnings, and lastResult() says how it went.
    QCoro::Task<bool> setText(QString text) override;
    // The last text this process put on the clipboard, which a paste returns until another
    // program copies something; empty when none got there.
    QString text() const override;
    // The helper holds the text already: settle() has nothing to wait for.

    // How the last completed setText went; nothing before the first one.
    const std::optional<Result>& lastResult() const { return lastResult_; }

    // The helpers that fit this desktop, best first, whether installed or not.
    QList<ClipboardHelper> helpersToTry() const;

private:
    QString platformName() const;

    Options options_;
    ClipboardHandOver handOver_;
    std::optional<Result> lastResult_;
    QString lastText_;
    // Tickets in the order copies were asked for; the one served is the one whose helper runs.
    quint64 nextTicket_ = 0;
    quint64 servingTicket_ = 0;
};

}  // namespace orvelle::platform
