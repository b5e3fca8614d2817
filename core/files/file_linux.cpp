// The file actions on a Linux desktop: the file manager over D-Bus, the desktop portal's
// application chooser, xdg-open where neither answers. Compiled everywhere, like the Mac half.

#include "file_linux.h"

#include "core/diagnostics/logger.h"
#include "file.h"
#include "file_platform.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <chrono>

namespace orvelle::file {

namespace {

const QString kXdgOpen = QStringLiteral("xdg-open");

// Without a desktop-specific opener, xdg-open runs the application in the foreground and only
// returns when it ends. Still running after this long means the application has started; it is
// left running, as stopping xdg-open would stop the application with it.
constexpr std::chrono::seconds kXdgOpenPatience(10);

QString parentFolder(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
}

bool launched(const platform::ProcessResult& result)
{
    return result.succeeded() || result.timedOut;
}

// The string type of desktop entries escapes \s, \n, \t, \r and \\.
QString unescapeEntryString(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
            case 's':
                out += QLatin1Char(' ');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case '\\':
                out += QLatin1Char('\\');
                break;
            default:
                out += QLatin1Char('\\');
                out += next;
                break;
        }
    }
    return out;
}

struct ExecArgument {
    QString text;
    bool quoted = false;
};

// Splits an Exec value into arguments by the quoting rules of desktop entries; nothing for an
// unbalanced quote.
std::optional<QList<ExecArgument>> splitExec(const QString& exec)
{
    QList<ExecArgument> arguments;
    QString current;
    bool inQuotes = false;
    bool haveArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            haveArgument = true;
            quoted = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (haveArgument)
                arguments.append({current, quoted});
            current.clear();
            haveArgument = false;
            quoted = false;
        } else {
            current += c;
            haveArgument = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (haveArgument)
        arguments.append({current, quoted});
    return arguments;
}

}  // namespace

std::optional<QStringList> desktopEntryCommand(const QString& entryText, const QString& entryPath,
                                               const QString& filePath)
{
    QString exec, icon, name, type;
    bool inMainGroup = false;
    for (const QString& rawLine : entryText.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapeEntryString(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Icon"))
            icon = value;
        else if (key == QLatin1String("Name"))
            name = value;
        else if (key == QLatin1String("Type"))
            type = value;
    }
    if (exec.isEmpty() || (!type.isEmpty() && type != QLatin1String("Application")))
        return std::nullopt;
    const auto tokens = splitExec(exec);
    if (!tokens || tokens->isEmpty())
        return std::nullopt;

    // Field codes are expanded after splitting, so the file stays exactly one argument
    // whatever characters its name holds.
    const QString fileUri = QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded);
    QStringList command;
    bool fileGiven = false;
    for (const ExecArgument& argument : *tokens) {
        const QString& token = argument.text;
        // Entries may not put field codes inside quotes; where one does, the quoted text is
        // typically a shell script, and a file name spliced into it would be run as code.
        if (argument.quoted && QRegularExpression(QStringLiteral("%[fFuU]")).match(token).hasMatch())
            return std::nullopt;
        if (token == QLatin1String("%f") || token == QLatin1String("%F")) {
            command << filePath;
            fileGiven = true;
            continue;
        }
        if (token == QLatin1String("%u") || token == QLatin1String("%U")) {
            command << fileUri;
            fileGiven = true;
            continue;
        }
        if (token == QLatin1String("%i")) {
            if (!icon.isEmpty())
                command << QStringLiteral("--icon") << icon;
            continue;
        }
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < token.size(); ++i) {
            const QChar c = token.at(i);
            if (c != QLatin1Char('%') || i + 1 == token.size()) {
                expanded += c;
                continue;
            }
            const QChar code = token.at(++i);
            switch (code.unicode()) {
                case '%':
                    expanded += QLatin1Char('%');
                    break;
                case 'f':
                case 'F':
                    expanded += filePath;
                    fileGiven = true;
                    break;
                case 'u':
                case 'U':
                    expanded += fileUri;
                    fileGiven = true;
                    break;
                case 'c':
                    expanded += name;
                    break;
                case 'k':
                    expanded += entryPath;
                    break;
                case 'i':
                    break;
                default:
                    // Deprecated codes (%d, %D, %n, %N, %v, %m) and unknown ones expand to nothing.
                    if (token.size() == 2)
                        dropped = true;
                    break;
            }
        }
        if (!dropped)
            command << expanded;
    }
    if (command.isEmpty())
        return std::nullopt;
    if (!fileGiven)
        command << filePath;
    return command;
}

LinuxFileActions::LinuxFileActions(std::shared_ptr<platform::ProcessRunner> runner,
                                   std::shared_ptr<platform::FileManager> fileManager,
                                   ServiceSource<platform::OpenWithChooser> chooser,
                                   ServiceSource<platform::FilePicker> picker)
    : runner_(std::move(runner)),
      fileManager_(std::move(fileManager)),
      chooser_(std::move(chooser)),
      picker_(std::move(picker))
{
}

QCoro::Task<platform::ProcessResult> LinuxFileActions::xdgOpen(QString target)
{
    platform::ProcessOptions options;
    options.timeout = kXdgOpenPatience;
    options.discardOutput = true;
    options.leaveRunningAfterTimeout = true;
    const QStringList arguments{asArgument(target)};
    auto run = runner_->run(kXdgOpen, arguments, options);
    co_return co_await run;
}

// Asks the file manager first; a desktop without one on the bus gets the folder from xdg-open.
QCoro::Task<bool> LinuxFileActions::showInFileManager(QString path, bool revealInParent)
{
    if (fileManager_) {
        const QStringList paths{path};
        auto ask = revealInParent ? fileManager_->showItems(paths) : fileManager_->showFolders(paths);
        const bool answered = co_await ask;
        if (answered)
            co_return true;
    }
    const QString target = revealInParent ? parentFolder(path) : path;
    auto fallback = xdgOpen(target);
    const platform::ProcessResult result = co_await fallback;
    co_return launched(result);
}

QCoro::Task<bool> LinuxFileActions::openFileOnSystem(QString path)
{
    auto show = showInFileManager(path, true);
    co_return co_await show;
}

QCoro::Task<bool> LinuxFileActions::openFolderOnSystem(QString path, bool inParent)
{
    auto probe = folderExists(path);
    if (!co_await probe)
        co_return false;
    auto show = showInFileManager(path, inParent);
    co_return co_await show;
}

QCoro::Task<bool> LinuxFileActions::openFileWithOpenWith(QString path)
{
    using Outcome = platform::OpenWithChooser::Outcome;
    if (auto chooser = chooser_ ? chooser_() : nullptr) {
        auto choose = chooser->openFile(path);
        const Outcome outcome = co_await choose;
        switch (outcome) {
            case Outcome::opened:
                co_return true;
            case Outcome::cancelled:
                logError(QStringLiteral("failed to open path ") + path + QStringLiteral(" because of picker error"));
                co_return false;
            case Outcome::failed:
                logError(QStringLiteral("failed to open path ") + path +
                         QStringLiteral(" with the desktop's application chooser"));
                co_return false;
            case Outcome::unavailable:
                break;
        }
    }

    // No portal on this desktop: the user picks an installed application's entry.
    auto pick =
        pickApplication(required(picker_), path, QStringLiteral("/usr/share/applications"), QStringLiteral("desktop"));
    const std::optional<QString> picked = co_await pick;
    if (!picked)
        co_return false;
    const QString appPath = *picked;

    QFile entry(appPath);
    std::optional<QStringList> command;
    if (entry.open(QIODevice::ReadOnly))
        command = desktopEntryCommand(QString::fromUtf8(entry.readAll()), appPath, path);
    const bool started = command && runner_->startDetached(command->first(), command->mid(1));
    if (!started)
        logError(QStringLiteral("failed to open path ") + path + QStringLiteral(" with app ") + appPath);
    co_return started;
}

QCoro::Task<OpenerAnswer> LinuxFileActions::openFileInApp(QString path)
{
    try {
        auto open = xdgOpen(path);
        const platform::ProcessResult result = co_await open;
        co_return openerAnswer(kXdgOpen, result, launched(result));
    } catch (const std::exception& e) {
        co_return OpenerAnswer{false, QString::fromUtf8(e.what())};
    }
}

QStringList LinuxFileActions::systemFolders() const
{
    // "/lib*" stands for every top-level folder of libraries: lib, lib32, lib64, libx32.
    return {QStringLiteral("/usr"),  QStringLiteral("/bin"),  QStringLiteral("/sbin"), QStringLiteral("/lib*"),
            QStringLiteral("/etc"),  QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"),
            QStringLiteral("/boot"), QStringLiteral("/var"),  QStringLiteral("/run")};
}

QStringList LinuxFileActions::defaultBlockedExtensions() const
{
    // On a Linux desktop opening these runs a program: desktop entries and AppImages; Windows
    // programs, scripts and shortcuts and Java archives, where Wine or a Java runtime is
    // installed; and self-extracting installers. Interpreters and package managers run the rest
    // when a desktop hands them over.
    const QStringList launchers{
        QStringLiteral(".desktop"),    QStringLiteral(".appimage"), QStringLiteral(".exe"),  QStringLiteral(".msi"),
        QStringLiteral(".bat"),        QStringLiteral(".cmd"),      QStringLiteral(".com"),  QStringLiteral(".scr"),
        QStringLiteral(".lnk"),        QStringLiteral(".jar"),      QStringLiteral(".run"),  QStringLiteral(".py"),
        QStringLiteral(".pl"),         QStringLiteral(".rb"),       QStringLiteral(".bash"), QStringLiteral(".zsh"),
        QStringLiteral(".fish"),       QStringLiteral(".deb"),      QStringLiteral(".rpm"),  QStringLiteral(".flatpak"),
        QStringLiteral(".flatpakref"), QStringLiteral(".snap")};
    return executableExtensions() + macExecutableExtensions() + launchers;
}

}  // namespace orvelle::file
