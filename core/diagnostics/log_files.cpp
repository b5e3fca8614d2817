#include "log_files.h"

#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvelle::logger {

namespace private_files = platform::private_files;

namespace {

void printNote(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void noteLink(const QString& path)
{
    printNote(path + QStringLiteral(" is a symbolic link; the log goes on in the next file"));
}

// What lies at a path, looked at without following a link.
struct Found {
    bool exists = false;
    bool link = false;
    qint64 size = 0;
};

Found lookAt(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, S_ISLNK(status.st_mode), static_cast<qint64>(status.st_size)};
}

}  // namespace

std::optional<qint64> LogFiles::sequenceNumber(const QString& fileName)
{
    // Earlier versions recognised their files by the patterns "^log_\d+.log$" and, for the
    // number, "(?<=_)\d+(?=.log)", the dot left unescaped: a name they counted must keep
    // counting. Read by hand, as those patterns read it, so that no run compiles them: "log_",
    // digits, any one character but a line break, "log", and at most a line break at the end.
    QStringView name(fileName);
    if (name.endsWith(QLatin1Char('\n')))
        name.chop(1);
    if (name.size() < 9 || !name.startsWith(QLatin1String("log_")) || !name.endsWith(QLatin1String("log")) ||
        name.at(name.size() - 4) == QLatin1Char('\n'))
        return std::nullopt;
    const QStringView digits = name.mid(4, name.size() - 8);
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;  // too many digits to be one of ours
    return value;
}

QString LogFiles::fileName(qint64 number)
{
    return QStringLiteral("log_%1.log").arg(number);
}

QString LogFiles::pathOf(qint64 number) const
{
    return folder_ + QLatin1Char('/') + files_.at(number);
}

QString LogFiles::currentPath() const
{
    return current_ ? pathOf(*current_) : QString();
}

void LogFiles::close()
{
    folder_.clear();
    files_.clear();
    current_.reset();
    currentSize_ = 0;
}

LogFiles::OpenResult LogFiles::open(const QString& folder)
{
    folder_ = folder;
    files_.clear();
    current_.reset();
    currentSize_ = 0;

    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        printNote(folder + QStringLiteral(" is not a directory"));
        return OpenResult::notADirectory;
    }
    if (!private_files::ensureFolder(folder)) {
        printNote(QStringLiteral("Cannot create the log folder ") + folder);
        return OpenResult::cannotCreate;
    }

    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // Only regular files are ours: a link in place of a log file would have the log written
        // into, rotated away or sent along with an issue report whatever it points to.
        if (!entry.isFile() || entry.isSymLink())
            continue;
        if (const auto number = sequenceNumber(entry.fileName())) {
            files_[*number] = entry.fileName();
            private_files::tightenFile(entry.filePath());
        }
    }
    chooseOutputFile();
    return OpenResult::opened;
}

void LogFiles::chooseOutputFile()
{
    qint64 output = 0;
    if (files_.empty()) {
        files_[0] = fileName(0);
    } else {
        const qint64 highest = files_.rbegin()->first;
        output = highest;
        // A link put in place of the file counts as full, so that the log moves on past it.
        const Found file = lookAt(pathOf(highest));
        if (file.link)
            noteLink(pathOf(highest));
        if (file.link || file.size >= kMaxFileSize) {
            output = highest + 1;
            files_[output] = fileName(output);
        }
        if (static_cast<int>(files_.size()) > kMaxFiles) {
            // Removing a link removes the link alone.
            const auto oldest = files_.begin();
            QFile::remove(pathOf(oldest->first));
            files_.erase(oldest);
        }
    }
    Found found = lookAt(pathOf(output));
    while (found.link) {
        // A name a link has taken is passed over, never written through.
        noteLink(pathOf(output));
        files_.erase(output);
        ++output;
        files_[output] = fileName(output);
        found = lookAt(pathOf(output));
    }

    if (!found.exists) {
        const int fd = private_files::openForAppend(pathOf(output));
        if (fd < 0) {
            printNote(QStringLiteral("Failed to create log file: ") + QString::fromLocal8Bit(std::strerror(errno)));
            files_.erase(output);
            return;  // the previous output file, if any, stays current
        }
        ::close(fd);
    }
    current_ = output;
    currentSize_ = found.size;
}

void LogFiles::write(const QByteArray& line)
{
    if (!current_)
        return;
    int fd = private_files::openForAppend(currentPath());
    if (fd < 0 && errno == ELOOP) {
        // A link put in place of the current file since it was chosen: the line goes to the next.
        chooseOutputFile();
        fd = private_files::openForAppend(currentPath());
    }
    if (fd < 0)
        return;
    qint64 written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += n;
    }
    ::close(fd);

    currentSize_ += written;
    if (currentSize_ > kMaxFileSize)
        chooseOutputFile();
}

}  // namespace orvelle::logger
