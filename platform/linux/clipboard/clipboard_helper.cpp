#include "clipboard_helper.h"

#include "platform/diagnostics.h"
#include "platform/runtime/sleep.h"

#include <utility>

namespace orvelle::platform {

ClipboardHelper ClipboardHelper::xclip()
{
    // xclip reads its input to the end, takes the selection and goes to the background; it
    // ends when another client takes the clipboard.
    return {QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-in")},
            QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-out")}};
}

ClipboardHelper ClipboardHelper::wlCopy()
{
    // Told the type: left to guess, wl-copy asks xdg-mime about its input, a Perl program that
    // takes longer than the whole run.
    return {QStringLiteral("wl-copy"),
            {QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8")},
            QStringLiteral("wl-paste"),
            {QStringLiteral("--no-newline")}};
}

QList<ClipboardHelper> clipboardHelpersFor(const QString& platform, bool x11, bool wayland)
{
    // The display server Qt talks to comes first; under XWayland the compositor bridges the
    // two clipboards, so the other one still serves.
    QList<ClipboardHelper> helpers;
    if (platform == QLatin1String("wayland")) {
        if (wayland)
            helpers.append(ClipboardHelper::wlCopy());
        if (x11)
            helpers.append(ClipboardHelper::xclip());
    } else if (platform == QLatin1String("xcb")) {
        if (x11)
            helpers.append(ClipboardHelper::xclip());
        if (wayland)
            helpers.append(ClipboardHelper::wlCopy());
    }
    return helpers;
}

ClipboardHandOver::Verdict ClipboardHandOver::judge(const Paste& paste)
{
    if (!paste.read)
        return paste.late ? Verdict::Unreadable : Verdict::Waiting;
    // Our text, and not from this process: whoever serves it outlives the run. Where the
    // platform cannot say who owns the clipboard, the helper that just took the text is the
    // one to trust; taking the clipboard back would hand it to a process about to end.
    if (paste.sameText && paste.ownsClipboard != true)
        return Verdict::Served;
    return paste.late ? Verdict::NotTaken : Verdict::Waiting;
}

ClipboardHandOver::ClipboardHandOver(std::shared_ptr<ProcessRunner> runner, Options options)
    : runner_(std::move(runner)), options_(std::move(options))
{
}

QCoro::Task<ClipboardHandOver::Outcome> ClipboardHandOver::serveThroughFirst(QList<ClipboardHelper> helpers,
                                                                            QByteArray text) const
{
    QStringList failures;
    bool anyInstalled = false;
    for (const ClipboardHelper& helper : helpers) {
        auto serving = serveThrough(helper, text);
        const Outcome served = co_await serving;
        if (served.serves())
            co_return served;
        anyInstalled = anyInstalled || served.kind != Outcome::Kind::NotInstalled;
        failures.append(served.reason);
    }
    co_return Outcome{anyInstalled ? Outcome::Kind::Failed : Outcome::Kind::NotInstalled,
                      failures.join(QStringLiteral("; "))};
}

QCoro::Task<ClipboardHandOver::Outcome> ClipboardHandOver::serveThrough(ClipboardHelper helper, QByteArray text) const
{
    using Kind = Outcome::Kind;
    const QString copyProgram = options_.findProgram(helper.copyProgram);
    if (copyProgram.isEmpty())
        co_return Outcome{Kind::NotInstalled, helper.copyProgram + QStringLiteral(" is not installed")};

    ProcessOptions copyOptions;
    copyOptions.timeout = options_.helperTimeout;
    // The helper's background half keeps whatever streams it was given; a pipe to us would
    // break under it once we are gone.
    copyOptions.discardOutput = true;
    // On standard input, never on the command line, where every user could read it.
    copyOptions.standardInput = text;
    ProcessResult copied;
    try {
        auto copying = runner_->run(copyProgram, helper.copyArguments, copyOptions);
        copied = co_await copying;
    } catch (const ProcessStartError& error) {
        co_return Outcome{Kind::Failed, QString::fromStdString(error.what())};
    }
    if (copied.timedOut)
        co_return Outcome{Kind::Failed, helper.copyProgram + QStringLiteral(" did not finish in time")};
    if (!copied.succeeded()) {
        co_return Outcome{Kind::Failed, helper.copyProgram + QStringLiteral(" failed with status ") +
                                            QString::number(copied.exitCode)};
    }

    // The helper may go to the background before its claim on the clipboard has reached the
    // display server; the copy is done once a paste returns the text.
    const QString pasteProgram = options_.findProgram(helper.pasteProgram);
    if (pasteProgram.isEmpty())
        co_return Outcome{Kind::Unverified, {}};
    const auto deadline = std::chrono::steady_clock::now() + options_.takeOverTimeout;
    while (true) {
        ProcessOptions pasteOptions;
        pasteOptions.timeout = options_.helperTimeout;
        ProcessResult pasted;
        try {
            auto pasting = runner_->run(pasteProgram, helper.pasteArguments, pasteOptions);
            pasted = co_await pasting;
        } catch (const ProcessStartError&) {
            // The helper reported success; there is just no way to look.
            co_return Outcome{Kind::Unverified, {}};
        }
        Paste paste;
        paste.read = pasted.succeeded();
        paste.sameText = paste.read && pasted.standardOutput == text;
        paste.ownsClipboard = options_.ownsClipboard();
        paste.late = std::chrono::steady_clock::now() >= deadline;
        switch (judge(paste)) {
            case Verdict::Served:
                co_return Outcome{Kind::Served, {}};
            case Verdict::NotTaken:
                co_return Outcome{Kind::Failed,
                                  helper.copyProgram + QStringLiteral(" did not take the clipboard in time")};
            case Verdict::Unreadable:
                // A compositor that lets no background client read: the helper said it took the
                // text, and nothing else could serve it better.
                diagnostics::warn(helper.pasteProgram + QStringLiteral(" cannot read the clipboard; trusting ") +
                                  helper.copyProgram + QStringLiteral(" to serve the copied text"));
                co_return Outcome{Kind::Unverified, {}};
            case Verdict::Waiting:
                break;
        }
        co_await platform::sleepFor(options_.takeOverPollInterval);
    }
}

}  // namespace orvelle::platform
