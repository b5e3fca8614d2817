#pragma once

#include "platform/clipboard.h"
#include "platform/linux/clipboard/clipboard_helper.h"
#include "platform/process_runner.h"

#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvelle::platform {

// The clipboard of a Linux desktop, for a process that usually ends right after copying.
//
// An X11 or Wayland selection lives only as long as the client that owns it, so text that this
// process merely owns is gone when the run ends. Where a clipboard manager runs (X11's
// CLIPBOARD_MANAGER), the process owns the text itself: Qt hands it to the manager when the
// application object is destroyed at the normal end of the process. Otherwise a helper program
// that outlives us takes the text on its standard input and serves it until another client
// takes the clipboard (xclip on X11, wl-copy on Wayland). Starting a helper costs the machine
// a program start while the run is still busy with what the user waits for, so the process
// owns the text first: a run that ends hands it over when it is done (settle), one that stays
// a moment after the copy. Without a display (Qt's offscreen platform) and without any helper,
// the text stays with this process.
class PersistentClipboard : public Clipboard {
public:
    struct Options {
        // Qt's platform plug-in: "xcb", "wayland", "offscreen", ...
        std::function<QString()> platformName;
        // Whether an X11 clipboard manager owns the CLIPBOARD_MANAGER selection.
        std::function<bool()> clipboardManagerRuns;
        // The absolute path of an installed program, or empty.
        std::function<QString(const QString&)> findProgram;
        std::function<QString(const char*)> environmentVariable;
        // How long the helper may take to read the text and go to the background.
        std::chrono::milliseconds helperTimeout = std::chrono::seconds(5);
        // How long after that a paste may still miss the text before we give up on the helper.
        std::chrono::milliseconds takeOverTimeout = std::chrono::seconds(3);
        std::chrono::milliseconds takeOverPollInterval = std::chrono::milliseconds(5);
        // Whether this process still owns the clipboard, as Qt says: a paste of our own text
        // proves nothing. Asked only where the platform can tell (not on Wayland).
        std::function<bool()> ownsClipboard;
        // How long after a copy a process that stays hands the text over by itself.
        std::chrono::milliseconds handOverDelay = std::chrono::milliseconds(250);
    };

    static Options defaultOptions();

    explicit PersistentClipboard(std::shared_ptr<ProcessRunner> runner, Options options = defaultOptions());

    // Completes at once: this process owns the text until a helper has taken it over. Answers
    // whether Qt's clipboard took it; a later hand-over that fails leaves it with this process.
    QCoro::Task<bool> setText(QString text) override;
    QString text() const override;
    // Hands the text over now, and completes when the helper serves it or when it is clear
    // that none will.
    QCoro::Task<> settle() override;

    // The helpers that fit this desktop, best first, whether installed or not; empty without a
    // display server (the text then stays with this process).
    QList<ClipboardHelper> helpersToTry() const;

private:
    struct PendingCopy {
        QList<ClipboardHelper> helpers;
        QString text;
        quint64 number = 0;
    };

    void startHandOver();
    QCoro::Task<> handOver(QList<ClipboardHelper> helpers, QString text, quint64 copy);
    void keepInProcess(const QString& text);
    std::optional<bool> ownsClipboard() const;

    Options options_;
    ClipboardHandOver helperHandOver_;
    // Copies are numbered; the helper serves the latest one.
    std::optional<PendingCopy> pending_;
    QTimer handOverTimer_;
    quint64 latestCopy_ = 0;
    quint64 settledCopy_ = 0;
    bool handingOver_ = false;
};

}  // namespace orvelle::platform
