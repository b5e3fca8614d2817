#include "parser.h"

#include "core/diagnostics/failure.h"
#include "core/diagnostics/logger.h"
#include "core/diagnostics/reporting.h"
#include "core/files/file.h"
#include "core/links/link.h"
#include "main.h"
#include "core/models/app_state.h"
#include "orvelle/build_settings.h"
#include "platform/runtime/display_choice.h"
#include "platform/runtime/sleep.h"
#include "platform/terminal.h"

#include <QCommandLineParser>

#include <algorithm>
#include <stdexcept>

namespace orvelle::parser {

namespace {

using namespace std::chrono_literals;

const QString kFieldSeparator = QStringLiteral("<|>");
const QString kFileScheme = QStringLiteral("file://");

struct Options {
    bool squirrelInstall = false;
    bool squirrelFirstrun = false;
    bool squirrelUpdated = false;
    bool squirrelUninstall = false;
    bool updateIntegrations = false;
    bool removeIntegrations = false;
    bool forceCrash = false;
    QStringList positional;
};

// A flag's value is its last mention: "--name" sets it, "--no-name" clears it.
bool flagValue(const QStringList& arguments, const QString& name)
{
    bool value = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--") + name)
            value = true;
        else if (argument == QLatin1String("--no-") + name)
            value = false;
    }
    return value;
}

// updateUrl is the default of the "updateUrl" option, which is accepted and never read; the
// looks at the arguments made before there is a session leave it out.
Options parseOptions(const QStringList& arguments, const QString& updateUrl = QString())
{
    const QStringList valueOptions = {"squirrel-install", "squirrel-updated", "squirrel-uninstall",
                                      "squirrel-obsolete"};
    const QStringList flags = {"squirrel-firstrun", "update-integrations", "remove-integrations", "forceCrash"};

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const QString& name : valueOptions)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QString& name : flags) {
        parser.addOption(QCommandLineOption(name));
        parser.addOption(QCommandLineOption(QStringLiteral("no-") + name));
    }
    parser.addOption(QCommandLineOption(QStringLiteral("updateUrl"), QString(), QStringLiteral("url"), updateUrl));

    // The parser wants a program name in front; the request has none.
    if (!parser.parse(QStringList{QStringLiteral("orvelle")} + arguments))
        throw std::invalid_argument(parser.errorText().toStdString());

    Options options;
    options.squirrelInstall = parser.isSet(QStringLiteral("squirrel-install"));
    options.squirrelUpdated = parser.isSet(QStringLiteral("squirrel-updated"));
    options.squirrelUninstall = parser.isSet(QStringLiteral("squirrel-uninstall"));
    options.squirrelFirstrun = flagValue(arguments, QStringLiteral("squirrel-firstrun"));
    options.updateIntegrations = flagValue(arguments, QStringLiteral("update-integrations"));
    options.removeIntegrations = flagValue(arguments, QStringLiteral("remove-integrations"));
    options.forceCrash = parser.isSet(QStringLiteral("forceCrash")) || parser.isSet(QStringLiteral("no-forceCrash"));
    options.positional = parser.positionalArguments();
    return options;
}

}  // namespace

HeadlessWork headlessWork(const QStringList& arguments)
{
    Options options;
    try {
        options = parseOptions(arguments);
    } catch (const std::exception&) {
        return {};
    }
    HeadlessWork work;
    if (options.forceCrash || options.squirrelInstall || options.squirrelFirstrun || options.squirrelUpdated ||
        options.squirrelUninstall)
        return work;
    for (const QString& target : options.positional) {
        if (link::isOrvelleUri(target.split(kFieldSeparator).value(0)))
            work.opensLinks = true;
        else
            work.makesLinks = true;
    }
    return work;
}

namespace {

QString usage()
{
    return QStringLiteral(
               "Usage: orvelle [PATH...]\n"
               "       orvelle LINK\n"
               "\n"
               "Makes a web link of each file or folder PATH inside a cloud drive or the home folder,\n"
               "copies it and prints it. Opens an Orvelle LINK (https://%1/link?... or orvelle://link/?...)\n"
               "on this machine. Without arguments, shows the Orvelle window.\n"
               "\n"
               "  PATH<|>inParent  the link opens the folder that holds PATH, with PATH selected\n"
               "  -h, --help       show this help and exit\n"
               "  --version        show the version and exit")
        .arg(QString::fromUtf8(build::kLinkHost));
}

}  // namespace

std::optional<TerminalAnswer> terminalAnswer(const QStringList& arguments)
{
    // A notification's activation is never a terminal's request.
    if (arguments.contains(QStringLiteral("-ToastActivated")) && arguments.contains(QStringLiteral("-Embedding")))
        return std::nullopt;
    for (const QString& argument : arguments) {
        // Past "--" everything is a path, even one called "--help".
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return TerminalAnswer{usage()};
        if (argument == QLatin1String("--version"))
            return TerminalAnswer{QStringLiteral("Orvelle ") + QString::fromUtf8(build::kVersion)};
    }
    try {
        parseOptions(arguments);
    } catch (const std::invalid_argument& error) {
        // Status 2, as command-line tools answer a usage error.
        return TerminalAnswer{
            QStringLiteral("orvelle: ") + QString::fromStdString(error.what()) + QStringLiteral("\n\n") + usage(), 2,
            true};
    }
    return std::nullopt;
}

namespace {

// The file-manager integrations have nothing to register on the desktops we run on.
QCoro::Task<> runIntegrationsStep()
{
    co_return;
}

QString withoutFileScheme(QString path)
{
    if (path.startsWith(kFileScheme))
        path.remove(0, kFileScheme.size());
    return path;
}

// Qt reads arguments as UTF-8 and puts U+FFFD where a name's bytes are not UTF-8 (a Latin-1 "é"
// from an old archive or share). The name that results reaches no file, and a link, which
// carries its path as UTF-8 text, could not stand for the real one anyway.
bool isUnreadableName(const QString& path)
{
    return path.contains(QChar::ReplacementCharacter);
}

// Says why there is no link for a path that was given but cannot be read, in the log and, for
// someone who typed it, on the terminal.
void refuseUnreadable(const QString& path)
{
    logWarning(QStringLiteral("Cannot make a link of \"%1\": its name is not UTF-8 text, which a link needs")
                   .arg(path));
    if (platform::terminal::isAttached())
        platform::terminal::printLine(
            QStringLiteral("orvelle: cannot make a link of %1: its name is not UTF-8 text").arg(path), true);
}

// A several-path request: the paths known to exist, and every further one that does; the rest
// (failed of them already) count as failed.
QCoro::Task<> parseSeveralPaths(Request& request, QStringList paths, QStringList further, int failed)
{
    for (const QString& argument : further) {
        const QString path = withoutFileScheme(argument);
        if (co_await file::isLocalPath(path)) {
            paths.append(path);
        } else {
            if (isUnreadableName(path))
                refuseUnreadable(path);
            ++failed;
        }
    }
    request.failedPathCount = failed;
    std::sort(paths.begin(), paths.end());
    if (!paths.isEmpty())
        request.pathToUriList = co_await link::createRemoteUris(paths);
    request.appMode = AppMode::createLink;
}

QCoro::Task<> parsePaths(Request& request, QString target, QStringList positional)
{
    if (positional.size() == 1) {
        link::CreateOptions options;
        options.saveCreatedLink = true;
        request.createdLinkText = co_await link::createRemoteUri(target, request.openInParent, options);
        request.appMode = AppMode::createLink;
    } else {
        // Named, not temporaries: g++ 12 mishandles temporaries inside a co_await expression.
        QCoro::Task<> making = parseSeveralPaths(request, QStringList{target}, positional.mid(1), 0);
        co_await std::move(making);
    }
}

// The parse itself; failures reach the caller. The request is filled in as the parse goes, so
// that what a guarded step left stays when the step fails.
QCoro::Task<> parseRequest(Request& request, QStringList arguments, Reporting& reporting,
                           std::chrono::milliseconds forceCrashDelay)
{
    if (arguments.contains(QStringLiteral("-ToastActivated")) && arguments.contains(QStringLiteral("-Embedding")))
        co_return;

    const Options options = parseOptions(arguments, appState().updateUrl);

    if (options.forceCrash) {
        co_await platform::sleepFor(forceCrashDelay);
        throw std::runtime_error("Forced crash for testing");
    }

    if (options.squirrelInstall) {
        logInfo(QStringLiteral("squirrel install called"));
        co_await runIntegrationsStep();
        request.appMode = AppMode::installOrUpdate;
        co_return;
    }
    if (options.squirrelFirstrun) {
        logInfo(QStringLiteral("squirrel firstrun called"));
        request.appMode = AppMode::launchUI;
        co_return;
    }
    if (options.squirrelUpdated) {
        logInfo(QStringLiteral("squirrel updated called"));
        request.appMode = AppMode::installOrUpdate;
        co_return;
    }
    if (options.squirrelUninstall) {
        logInfo(QStringLiteral("squirrel uninstall called"));
        co_await runIntegrationsStep();
        co_await reporting.captureUninstallApp();
        logInfo(QStringLiteral("squirrel remove integrations finished"));
        request.appMode = AppMode::installOrUpdate;
        co_return;
    }
    if (options.updateIntegrations)
        logInfo(QStringLiteral("update integrations called"));
    else if (options.removeIntegrations)
        logInfo(QStringLiteral("remove integrations called"));

    if (options.positional.isEmpty())
        co_return;

    const QStringList fields = options.positional.first().split(kFieldSeparator);
    QString target = fields.first();
    if (target.endsWith(QLatin1String(":\"")))
        target.chop(1);
    target = withoutFileScheme(target);
    request.openInParent = fields.size() >= 2 && fields.at(1) == QLatin1String("inParent");

    if (link::isOrvelleUri(target)) {
        QCoro::Task<std::optional<link::LocalFromRemoteResult>> resolving = failure::guarded(
            QStringLiteral("createLocalPathFromRemoteUri"), link::createLocalPathFromRemoteUri(target));
        const std::optional<link::LocalFromRemoteResult> result = co_await std::move(resolving);
        if (result) {
            request.resolvedPath = result->localPath;
            request.openInParent = result->inParent;
            request.appMode = result->found ? AppMode::resolveLinkSuccess : AppMode::resolveLinkFail;
        } else {
            request.resolvedPath.clear();
            request.appMode = AppMode::resolveLinkFail;
        }
        co_return;
    }

    if (!co_await file::isLocalPath(target)) {
        // Given but unreadable, the path is refused like a link that could not be made, never
        // taken for a request without work: the other paths still get theirs.
        if (isUnreadableName(target)) {
            refuseUnreadable(target);
            QCoro::Task<> others = parseSeveralPaths(request, QStringList(), options.positional.mid(1), 1);
            QCoro::Task<bool> making = failure::guarded(QStringLiteral("createRemoteUri(s)"), std::move(others));
            if (!co_await std::move(making)) {
                request.pathToUriList.clear();
                request.appMode = AppMode::createLink;
            }
            co_return;
        }
        // The window opens instead; someone who typed the path should know why, once: a run
        // without a display that said so starts over with a window for it.
        if (platform::terminal::isAttached() && !platform::startedOverWithWindow())
            platform::terminal::printLine(QStringLiteral("orvelle: no such file or folder: ") + target, true);
        co_return;
    }

    QCoro::Task<bool> making =
        failure::guarded(QStringLiteral("createRemoteUri(s)"), parsePaths(request, target, options.positional));
    if (!co_await std::move(making)) {
        request.createdLinkText.clear();
        request.pathToUriList.clear();
        request.appMode = AppMode::createLink;
    }
}

}  // namespace

QCoro::Task<std::optional<Request>> tryReadRequest(QStringList arguments, Reporting& reporting,
                                                   std::chrono::milliseconds forceCrashDelay)
{
    Request request;
    // The operation keeps the name under which its failures have always been logged.
    QCoro::Task<bool> parsing =
        failure::guarded(QStringLiteral("_parseArgs"), parseRequest(request, arguments, reporting, forceCrashDelay));
    if (co_await std::move(parsing))
        co_return request;
    co_return std::nullopt;
}

QCoro::Task<Request> readRequest(QStringList arguments, Reporting& reporting, std::chrono::milliseconds forceCrashDelay)
{
    QCoro::Task<std::optional<Request>> reading = tryReadRequest(std::move(arguments), reporting, forceCrashDelay);
    std::optional<Request> request = co_await std::move(reading);
    // A failed parse leaves no request behind: the window opens.
    co_return request ? std::move(*request) : Request();
}

}  // namespace orvelle::parser
