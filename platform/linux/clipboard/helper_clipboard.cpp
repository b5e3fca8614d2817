#include "helper_clipboard.h"

#include "platform/diagnostics.h"
#include "platform/terminal.h"
#include "platform/runtime/sleep.h"

#include <QStandardPaths>

#include <utility>

namespace orvelle::platform {

namespace {

const QString kNotOnClipboard = QStringLiteral("The text was not put on the clipboard: ");

}  // namespace

QString HelperClipboard::Result::message() const
{
    switch (outcome) {
        case Outcome::Copied:
            return QStringLiteral("The text is on the clipboard");
        case Outcome::Unverified:
            return QStringLiteral("The text was handed to the clipboard helper; no paste could confirm it");
        case Outcome::NoDisplayServer:
        case Outcome::NoHelper:
        case Outcome::Failed:
            break;
    }
    return kNotOnClipboard + detail;
}

HelperClipboard::Options HelperClipboard::defaultOptions()
{
    Options options;
    options.environmentVariable = [](const char* name) { return qEnvironmentVariable(name); };
    options.handOver.findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    return options;
}

HelperClipboard::HelperClipboard(std::shared_ptr<ProcessRunner> runner, Options options)
    : options_(std::move(options)), handOver_(std::move(runner), options_.handOver)
{
}

QString HelperClipboard::platformName() const
{
    // As Qt reads it: a list of platforms separated by ';', each with its own options after ':'.
    const QString requested = options_.environmentVariable("QT_QPA_PLATFORM");
    if (!requested.isEmpty())
        return requested.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
    return options_.environmentVariable("WAYLAND_DISPLAY").isEmpty() ? QStringLiteral("xcb")
                                                                     : QStringLiteral("wayland");
}

QList<ClipboardHelper> HelperClipboard::helpersToTry() const
{
    return clipboardHelpersFor(platformName(), !options_.environmentVariable("DISPLAY").isEmpty(),
                               !options_.environmentVariable("WAYLAND_DISPLAY").isEmpty());
}

QCoro::Task<HelperClipboard::Result> HelperClipboard::copy(QString text)
{
    using Outcome = Result::Outcome;
    // One helper at a time, in the order the copies came: a later helper takes the clipboard
    // from an earlier one, never the other way round.
    const quint64 ticket = nextTicket_++;
    while (servingTicket_ != ticket) co_await platform::sleepFor(options_.handOver.takeOverPollInterval);
    struct NextTurn {
        quint64& serving;
        ~NextTurn() { ++serving; }
    } nextTurn{servingTicket_};

    const QList<ClipboardHelper> helpers = helpersToTry();
    if (helpers.isEmpty()) {
        const QString platform = platformName();
        if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland")) {
            co_return Result{
                Outcome::NoDisplayServer,
                QStringLiteral("Qt is told to use the \"%1\" platform, which has no clipboard").arg(platform)};
        }
        co_return Result{Outcome::NoDisplayServer,
                         QStringLiteral("there is no display server (neither WAYLAND_DISPLAY nor DISPLAY is set)")};
    }

    using Served = ClipboardHandOver::Outcome::Kind;
    auto serving = handOver_.serveThroughFirst(helpers, text.toUtf8());
    const ClipboardHandOver::Outcome served = co_await serving;
    if (served.serves()) {
        lastText_ = text;
        co_return Result{served.kind == Served::Served ? Outcome::Copied : Outcome::Unverified, {}};
    }
    co_return Result{served.kind == Served::NotInstalled ? Outcome::NoHelper : Outcome::Failed, served.reason};
}

QCoro::Task<bool> HelperClipboard::setText(QString text)
{
    auto copying = copy(std::move(text));
    const Result result = co_await copying;
    if (!result.onClipboard()) {
        diagnostics::warn(result.message());
        // Someone who typed the command waits for the link to paste; they learn here why it will
        // not come, and find it on the line the run prints.
        if (terminal::isAttached())
            terminal::printLine(QStringLiteral("orvelle: ") + result.message(), true);
    }
    lastResult_ = result;
    co_return result.onClipboard();
}

QString HelperClipboard::text() const
{
    return lastText_;
}

}  // namespace orvelle::platform
