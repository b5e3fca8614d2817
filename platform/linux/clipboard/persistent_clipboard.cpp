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

PersistentClipboard::PersistentClipboard(std::shared_ptr<ProcessRunner> runner, Options options)
    : options_(std::move(options)),
      helperHandOver_(std::move(runner), {options_.findProgram, options_.helperTimeout, options_.takeOverTimeout,
                                          options_.takeOverPollInterval, [this] { return ownsClipboard(); }})
{
    handOverTimer_.setSingleShot(true);
    QObject::connect(&handOverTimer_, &QTimer::timeout, [this] { startHandOver(); });
}

QList<ClipboardHelper> PersistentClipboard::helpersToTry() const
{
    return clipboardHelpersFor(options_.platformName(), !options_.environmentVariable("DISPLAY").isEmpty(),
                               !options_.environmentVariable("WAYLAND_DISPLAY").isEmpty());
}

QCoro::Task<bool> PersistentClipboard::setText(QString text)
{
    keepInProcess(text);
    // Qt says nothing when the X server refuses it the selection; what it reads back then is
    // the owner's text, not ours. (A Wayland compositor's refusal Qt does not see at all; see
    // ownsClipboard.)
    const bool taken = this->text() == text;
    const QList<ClipboardHelper> helpers = helpersToTry();
    if (!helpers.isEmpty()) {
        pending_ = PendingCopy{helpers, text, ++latestCopy_};
        handOverTimer_.start(options_.handOverDelay);
    }
    co_return taken;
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

QCoro::Task<> PersistentClipboard::handOver(QList<ClipboardHelper> helpers, QString text, quint64 copy)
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
        auto serving = helperHandOver_.serveThroughFirst(std::move(helpers), text.toUtf8());
        const ClipboardHandOver::Outcome served = co_await serving;
        if (!served.serves()) {
            diagnostics::warn(QStringLiteral("The copied text stays on the clipboard only while this run lasts: ") +
                              served.reason);
            if (copy == latestCopy_)
                keepInProcess(text);
        }
        handingOver_ = false;
    }
    settledCopy_ = std::max(settledCopy_, copy);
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
