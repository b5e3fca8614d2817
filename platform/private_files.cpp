#include "private_files.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace orvelle::platform::private_files {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kOwnerBits = 0700;
constexpr mode_t kGroupAndOtherBits = 0077;

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(QDir::cleanPath(path));
}

bool isFolder(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir() and open() take the umask off the mode they are given; the exact mode is set on what
// was just made, before anything is in it.
bool makeFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), kFolderMode) == 0)
        return ::chmod(path.constData(), kFolderMode) == 0;
    // Another thread or process may have made it meanwhile: the log and the database are opened
    // side by side.
    return errno == EEXIST && isFolder(path);
}

bool makeFolders(const QByteArray& path)
{
    if (makeFolder(path))
        return true;
    if (errno != ENOENT)
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return false;
    return makeFolders(path.left(slash)) && makeFolder(path);
}

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

// Takes group's and others' rights from a folder found as `status` says.
void tightenFolder(const QByteArray& path, const struct stat& status)
{
    if (status.st_mode & kGroupAndOtherBits)
        ::chmod(path.constData(), status.st_mode & kOwnerBits);
}

int createFile(const QByteArray& path, int access)
{
    const int fd = ::open(path.constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd >= 0)
        ::fchmod(fd, kFileMode);
    return fd;
}

}  // namespace

bool ensureFolder(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat status {};
    if (::stat(native.constData(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        tightenFolder(native, status);
        return true;
    }
    return errno == ENOENT && makeFolders(native);
}

void tightenFolder(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat status {};
    if (::stat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        tightenFolder(native, status);
}

void ensureFile(const QString& path)
{
    const Descriptor created(createFile(nativePath(path), O_WRONLY));
    if (created.get() < 0 && errno == EEXIST)
        tightenFile(path);
}

void tightenFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode) || !(status.st_mode & kGroupAndOtherBits))
        return;
    // chmod() would follow a link put there since: the mode is changed through the file itself,
    // opened without following one.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() >= 0 && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode))
        ::fchmod(file.get(), status.st_mode & kOwnerBits);
}

int openForAppend(const QString& path)
{
    const QByteArray native = nativePath(path);
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(native.constData(), flags);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    const int created = createFile(native, O_WRONLY | O_APPEND);
    // Made by someone else in between: theirs is taken as it is.
    return created < 0 && errno == EEXIST ? ::open(native.constData(), flags) : created;
}

std::optional<QByteArray> readRegularFile(const QString& path)
{
    const Descriptor fd(::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

}  // namespace orvelle::platform::private_files
