#include "persistent_clipboard.h"

#include "platform/diagnostics.h"
#include "platform/runtime/sleep.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace orvelle::platform {

namespace {

bool x11ClipboardManagerRuns()
{
#if !QT_CONFIG(xcb)
    return false;
#else
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static constexpr char kManager[] = "CLIPBOARD_MANAGER";
    // only_if_exists: an atom nobody ever interned has no owner either.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(kManager) - 1, kManager), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t managerAtom = atom->atom;
    std::free(atom);
    if (managerAtom == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, managerAtom), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
#endif
}

}  // namespace

PersistentClipboard::Options PersistentClipboard::defaultOptions()
{
    Options options;
    options.platformName = [] { return QGuiApplication::platformName(); };
    options.clipboardManagerRuns = x11ClipboardManagerRuns;
    options.findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    options.environmentVariable = [](const char* name) { return qEnvironmentVariable(name); };
    options.ownsClipboard = [] { return QGuiApplication::clipboard()->ownsClipboard(); };
    return options;
}

PersistentClipboard::HandOver PersistentClipboard::judge(const Paste& paste)
{
    if (!paste.read)
        return paste.late ? HandOver::Unreadable : HandOver::Waiting;
    // Our text, and not from this process: whoever serves it outlives the run. Where the
    // platform cannot say who owns the clipboard, the helper that just took the text is the
    // one to trust; taking the clipboard back would hand it to a process about to end.
    if (paste.sameText && paste.ownsClipboard != true)
        return HandOver::Served;
    return paste.late ? HandOver::NotTaken : HandOver::Waiting;
}

PersistentClipboard::Helper PersistentClipboard::xclip()
{
    // xclip reads its input to the end, takes the selection and goes to the background; it
    // ends when another client takes the clipboard.
    return {QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-in")},
            QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-out")}};
}

PersistentClipboard::Helper PersistentClipboard::wlCopy()
{
    // Told the type: left to guess, wl-copy asks xdg-mime about its input, a Perl program that
    // takes longer than the whole run.
    return {QStringLiteral("wl-copy"),
            {QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8")},
            QStringLiteral("wl-paste"),
            {QStringLiteral("--no-newline")}};
}

PersistentClipboard::PersistentClipboard(std::shared_ptr<ProcessRunner> runner, Options options)
    : runner_(std::move(runner)), options_(std::move(options))
{
    handOverTimer_.setSingleShot(true);
    QObject::connect(&handOverTimer_, &QTimer::timeout, [this] { startHandOver(); });
}

QList<PersistentClipboard::Helper> PersistentClipboard::helpersToTry() const
{
    const QString platform = options_.platformName();
    const bool x11 = !options_.environmentVariable("DISPLAY").isEmpty();
    const bool wayland = !options_.environmentVariable("WAYLAND_DISPLAY").isEmpty();
    // The display server Qt talks to comes first; under XWayland the compositor bridges the
    // two clipboards, so the other one still serves.
    QList<Helper> helpers;
    if (platform == QLatin1String("wayland")) {
        if (wayland)
            helpers.append(wlCopy());
        if (x11)
            helpers.append(xclip());
    } else if (platform == QLatin1String("xcb")) {
        if (x11)
            helpers.append(xclip());
        if (wayland)
            helpers.append(wlCopy());
    }
    return helpers;
}

QCoro::Task<> PersistentClipboard::setText(QString text)
{
    keepInProcess(text);
    const QList<Helper> helpers = helpersToTry();
    if (helpers.isEmpty())
        co_return;
    pending_ = PendingCopy{helpers, text, ++latestCopy_};
    handOverTimer_.start(options_.handOverDelay);
}

void PersistentClipboard::startHandOver()
{
    handOverTimer_.stop();
    if (!pending_)
        return;
    PendingCopy copy = std::move(*pending_);
    pending_.reset();
    handOver(std::move(copy.helpers), std::move(copy.text), copy.number);
}

QCoro::Task<> PersistentClipboard::settle()
{
    startHandOver();
    while (settledCopy_ < latestCopy_) {
        co_await platform::sleepFor(options_.takeOverPollInterval);
    }
}

QCoro::Task<> PersistentClipboard::handOver(QList<Helper> helpers, QString text, quint64 copy)
{
    // One helper at a time, and only for the latest text: an older one would take the
    // clipboard back from a newer one.
    while (handingOver_) {
        co_await platform::sleepFor(options_.takeOverPollInterval);
    }
    // A manager saves what Qt still owns when the application object goes at the normal end of
    // the process (the ICCCM SAVE_TARGETS hand-over), so the text stays here. Asked at the
    // hand-over, not at the copy, which need not wait for the display server's answers.
    if (copy == latestCopy_ && !(options_.platformName() == QLatin1String("xcb") && options_.clipboardManagerRuns())) {
        handingOver_ = true;
        const QByteArray bytes = text.toUtf8();
        QStringList failures;
        bool served = false;
        for (const Helper& helper : helpers) {
            auto serving = serveThrough(helper, bytes);
            const QString failure = co_await serving;
            if (failure.isEmpty()) {
                served = true;
                break;
            }
            failures.append(failure);
        }
        if (!served) {
            diagnostics::warn(QStringLiteral("The copied text stays on the clipboard only while this run lasts: ") +
                              failures.join(QStringLiteral("; ")));
            if (copy == latestCopy_)
                keepInProcess(text);
        }
        handingOver_ = false;
    }
    settledCopy_ = std::max(settledCopy_, copy);
}

QCoro::Task<QString> PersistentClipboard::serveThrough(Helper helper, QByteArray text)
{
    const QString copyProgram = options_.findProgram(helper.copyProgram);
    if (copyProgram.isEmpty())
        co_return helper.copyProgram + QStringLiteral(" is not installed");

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
        co_return QString::fromStdString(error.what());
    }
    if (copied.timedOut)
        co_return helper.copyProgram + QStringLiteral(" did not finish in time");
    if (!copied.succeeded())
        co_return helper.copyProgram + QStringLiteral(" failed with status ") + QString::number(copied.exitCode);

    // The helper may go to the background before its claim on the clipboard has reached the
    // display server; the copy is done once a paste returns the text.
    const QString pasteProgram = options_.findProgram(helper.pasteProgram);
    if (pasteProgram.isEmpty())
        co_return QString();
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
            co_return QString();
        }
        Paste paste;
        paste.read = pasted.succeeded();
        paste.sameText = paste.read && pasted.standardOutput == text;
        paste.ownsClipboard = ownsClipboard();
        paste.late = std::chrono::steady_clock::now() >= deadline;
        switch (judge(paste)) {
            case HandOver::Served:
                co_return QString();
            case HandOver::NotTaken:
                co_return helper.copyProgram + QStringLiteral(" did not take the clipboard in time");
            case HandOver::Unreadable:
                // A compositor that lets no background client read: the helper said it took the
                // text, and the text staying here would not help.
                diagnostics::warn(helper.pasteProgram + QStringLiteral(" cannot read the clipboard; trusting ") +
                                  helper.copyProgram + QStringLiteral(" to serve the copied text"));
                co_return QString();
            case HandOver::Waiting:
                break;
        }
        co_await platform::sleepFor(options_.takeOverPollInterval);
    }
}

std::optional<bool> PersistentClipboard::ownsClipboard() const
{
    // A Wayland compositor ignores a claim on the clipboard from a client that has had no input
    // event to go with it (a run in the background never has one) and tells that client nothing,
    // so Qt goes on saying it owns a clipboard it never had. An X server tells the owner when
    // another client takes the selection, whatever has the focus.
    if (options_.platformName() == QLatin1String("wayland"))
        return std::nullopt;
    return options_.ownsClipboard();
}

void PersistentClipboard::keepInProcess(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString PersistentClipboard::text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

}  // namespace orvelle::platform
