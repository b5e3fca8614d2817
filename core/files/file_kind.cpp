#include "file_kind.h"

#include "background.h"

#include <QFile>
#include <QMimeDatabase>

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace orvelle::file {

namespace {

ResolvedTarget resolveNow(const QString& path)
{
    // realpath() undoes "/proc/<pid>/root" too: the kernel answers that link with the root as
    // this process sees it.
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(QFile::encodeName(path).constData(), nullptr),
                                                           &std::free);
    if (!real)
        return {};
    struct stat status {};
    if (stat(real.get(), &status) != 0)
        return {};
    ResolvedTarget target;
    target.realPath = QFile::decodeName(real.get());
    if (S_ISDIR(status.st_mode))
        target.kind = ResolvedTarget::Kind::folder;
    else if (S_ISREG(status.st_mode))
        target.kind = ResolvedTarget::Kind::regularFile;
    else
        target.kind = ResolvedTarget::Kind::special;
    target.executableBit = (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    return target;
}

// Content types the desktop would run, install or launch rather than show. Scripts of every
// language the database knows inherit application/x-executable.
constexpr const char* kProgramTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-mach-binary",
    "application/x-ms-dos-executable",
    "application/x-ms-ne-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.snap",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-java-archive",
    "application/x-java",
    "application/x-java-jnlp-file",
};

bool isProgramType(const QMimeType& type)
{
    for (const char* program : kProgramTypes) {
        if (type.inherits(QLatin1String(program)))
            return true;
    }
    return false;
}

// Content with no signature of its own is bare text, or nothing at all: only the name can say
// which kind of text document it is meant to be, and that kind must be no script.
bool isKnownDocument(const QMimeDatabase& types, const QMimeType& byContent, const QString& path)
{
    const QString name = byContent.name();
    if (byContent.isDefault())
        return false;
    if (name != QLatin1String("text/plain") && name != QLatin1String("application/x-zerosize"))
        return true;
    const QMimeType byName = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return byName.inherits(QStringLiteral("text/plain")) && !isProgramType(byName);
}

bool holdsProgram(const QString& path, bool executableBit)
{
    QFile file(path);
    // Unreadable content cannot be shown to be a document; a program needs no read permission
    // to run.
    if (!file.open(QIODevice::ReadOnly))
        return executableBit;
    // Any interpreter can stand after "#!", also ones the database has never heard of.
    if (file.peek(2) == "#!")
        return true;
    const QMimeDatabase types;
    const QMimeType byContent = types.mimeTypeForData(&file);
    if (isProgramType(byContent))
        return true;
    return executableBit && !isKnownDocument(types, byContent, path);
}

}  // namespace

QCoro::Task<ResolvedTarget> resolveTarget(QString path)
{
    if (path.isEmpty())
        co_return ResolvedTarget{};
    auto looking = background::lookAt(path, [path] { return resolveNow(path); });
    co_return co_await looking;
}

QCoro::Task<bool> mayRunAsProgram(ResolvedTarget target)
{
    if (target.kind != ResolvedTarget::Kind::regularFile)
        co_return false;
    const QString path = target.realPath;
    const bool executableBit = target.executableBit;
    auto looking = background::lookAt(path, [path, executableBit] { return holdsProgram(path, executableBit); });
    co_return co_await looking;
}

QCoro::Task<bool> isApplicationBundle(QString folder)
{
    auto looking = background::lookAt(folder, [folder] {
        struct stat status {};
        return stat(QFile::encodeName(folder + QStringLiteral("/Contents/MacOS")).constData(), &status) == 0 &&
               S_ISDIR(status.st_mode);
    });
    co_return co_await looking;
}

QString extensionOf(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/')) --end;
    while (end > 0 && (path.at(end - 1) == QLatin1Char('.') || path.at(end - 1).isSpace())) --end;
    if (end == 0)
        return {};
    const QStringView name = QStringView(path).left(end).mid(path.lastIndexOf(QLatin1Char('/'), end - 1) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot).toString() : QString();
}

bool isInside(const QString& path, const QString& folder)
{
    QString prefix = folder;
    while (prefix.size() > 1 && prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    if (prefix == QLatin1String("/"))
        return path.startsWith(prefix);
    return path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

bool inSystemFolder(const QString& realPath, const QStringList& systemFolders, const QStringList& userPlaces)
{
    for (const QString& place : userPlaces) {
        // A place that is the root would make the whole system the user's.
        if (!place.isEmpty() && place != QLatin1String("/") && isInside(realPath, place))
            return false;
    }
    for (const QString& folder : systemFolders) {
        const bool inside =
            folder.endsWith(QLatin1Char('*')) ? realPath.startsWith(folder.chopped(1)) : isInside(realPath, folder);
        if (inside)
            return true;
    }
    return false;
}

}  // namespace orvelle::file
