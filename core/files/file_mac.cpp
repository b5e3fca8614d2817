// Finder and "open": the file actions on a Mac. Compiled everywhere so that the scripts and
// argument lists are tested on every build machine.

#include "file_mac.h"

#include "core/diagnostics/logger.h"
#include "file.h"
#include "file_platform.h"

namespace orvelle::file {

namespace {

const QString kOsascript = QStringLiteral("/usr/bin/osascript");
const QString kOpen = QStringLiteral("open");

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

MacFileActions::MacFileActions(std::shared_ptr<platform::ProcessRunner> runner,
                               ServiceSource<platform::FilePicker> picker, int osMajorVersion)
    : runner_(std::move(runner)), picker_(std::move(picker)), osMajorVersion_(osMajorVersion)
{
}

QCoro::Task<bool> MacFileActions::runScript(QString script)
{
    const QStringList arguments{QStringLiteral("-e"), script};
    auto run = runner_->run(kOsascript, arguments);
    const platform::ProcessResult result = co_await run;
    co_return result.succeeded();
}

QCoro::Task<bool> MacFileActions::openFileOnSystem(QString path)
{
    auto reveal = runScript(revealScript(path));
    if (!co_await reveal)
        co_return false;
    auto activate = runScript(activateFinderScript());
    co_return co_await activate;
}

QCoro::Task<bool> MacFileActions::openFolderOnSystem(QString path, bool inParent)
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

QCoro::Task<bool> MacFileActions::openFileWithOpenWith(QString path)
{
    auto pick = pickApplication(required(picker_), path, QStringLiteral("/Applications"), QStringLiteral("app"));
    const std::optional<QString> picked = co_await pick;
    if (!picked)
        co_return false;
    const QString appPath = *picked;

    // From macOS 13 on the file goes through "open -a"; older systems take the Finder script.
    bool opened = false;
    if (osMajorVersion_ < 13) {
        auto run = runScript(openWithScript(appPath, path));
        opened = co_await run;
    } else {
        const QStringList arguments{QStringLiteral("-a"), appPath, asArgument(path)};
        auto run = runner_->run(kOpen, arguments);
        const platform::ProcessResult result = co_await run;
        opened = result.succeeded();
    }
    if (!opened)
        logError(QStringLiteral("failed to open path ") + path + QStringLiteral(" with app ") + appPath);
    co_return opened;
}

QCoro::Task<OpenerAnswer> MacFileActions::openFileInApp(QString path)
{
    try {
        const QStringList arguments{asArgument(path)};
        auto run = runner_->run(kOpen, arguments);
        const platform::ProcessResult result = co_await run;
        co_return openerAnswer(kOpen, result, result.succeeded());
    } catch (const std::exception& e) {
        co_return OpenerAnswer{false, QString::fromUtf8(e.what())};
    }
}

QStringList MacFileActions::systemFolders() const
{
    return {QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/usr"),
            QStringLiteral("/bin"),    QStringLiteral("/sbin"),    QStringLiteral("/private")};
}

QStringList MacFileActions::defaultBlockedExtensions() const
{
    return executableExtensions() + macExecutableExtensions();
}

}  // namespace orvelle::file
