// Finder and "open": the file actions on a Mac. Compiled everywhere so that the scripts and
// argument lists are tested on every build machine.

#include "file_platform.h"
#include "diagnostics/logger.h"
#include "platform/file_picker.h"
#include "platform/platform_profile.h"
#include "platform/process_runner.h"
#include "platform/runtime/service_registry.h"

namespace orvelle::file {

namespace {

const QString kOsascript = QStringLiteral("/usr/bin/osascript");
const QString kOpen = QStringLiteral("open");

QCoro::Task<bool> runScript(QString script)
{
    auto runner = platform::service<platform::ProcessRunner>();
    const QStringList arguments{QStringLiteral("-e"), script};
    auto run = runner->run(kOsascript, arguments);
    const platform::ProcessResult result = co_await run;
    co_return result.succeeded();
}

}  // namespace

QString appleScriptString(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString revealScript(const QString& path)
{
    return QStringLiteral("tell application \"Finder\" to reveal POSIX file ") + appleScriptString(path);
}

QString openFolderScript(const QString& path)
{
    return QStringLiteral("tell application \"Finder\" to open POSIX file ") + appleScriptString(path);
}

QString activateFinderScript()
{
    return QStringLiteral("tell application \"Finder\" to activate");
}

QString openWithScript(const QString& applicationPath, const QString& path)
{
    return QStringLiteral("tell application ") + appleScriptString(applicationPath) +
           QStringLiteral(" to open POSIX file ") + appleScriptString(path);
}

QCoro::Task<bool> openFileOnSystemMac(QString path)
{
    auto reveal = runScript(revealScript(path));
    if (!co_await reveal)
        co_return false;
    auto activate = runScript(activateFinderScript());
    co_return co_await activate;
}

QCoro::Task<bool> openFolderOnSystemMac(QString path, bool inParent)
{
    auto probe = folderExists(path);
    if (!co_await probe)
        co_return false;
    auto show = runScript(inParent ? revealScript(path) : openFolderScript(path));
    if (!co_await show)
        co_return false;
    auto activate = runScript(activateFinderScript());
    co_return co_await activate;
}

QCoro::Task<bool> openFileWithOpenWithMac(QString path)
{
    auto pick = pickApplication(path, QStringLiteral("/Applications"), QStringLiteral("app"));
    const std::optional<QString> picked = co_await pick;
    if (!picked)
        co_return false;
    const QString appPath = *picked;

    // From macOS 13 on the file goes through "open -a"; older systems take the Finder script.
    const int osMajor = platform::service<platform::PlatformProfile>()->osMajorVersion;
    bool opened = false;
    if (osMajor < 13) {
        auto run = runScript(openWithScript(appPath, path));
        opened = co_await run;
    } else {
        auto runner = platform::service<platform::ProcessRunner>();
        const QStringList arguments{QStringLiteral("-a"), appPath, asArgument(path)};
        auto run = runner->run(kOpen, arguments);
        const platform::ProcessResult result = co_await run;
        opened = result.succeeded();
    }
    if (!opened)
        logError(QStringLiteral("failed to open path ") + path + QStringLiteral(" with app ") + appPath);
    co_return opened;
}

QCoro::Task<OpenerAnswer> openFileInAppMac(QString path)
{
    try {
        auto runner = platform::service<platform::ProcessRunner>();
        const QStringList arguments{asArgument(path)};
        auto run = runner->run(kOpen, arguments);
        const platform::ProcessResult result = co_await run;
        co_return openerAnswer(kOpen, result, result.succeeded());
    } catch (const std::exception& e) {
        co_return OpenerAnswer{false, QString::fromUtf8(e.what())};
    }
}

}  // namespace orvelle::file
