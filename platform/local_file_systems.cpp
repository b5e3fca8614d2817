#include "local_file_systems.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvelle::platform {

std::string unescapeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        const bool escaped =
            field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' &&
            std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; });
        if (escaped) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

#if defined(__linux__)
namespace {

// File systems kept on this machine's disks or in its memory. Anything else (nfs, cifs,
// fuse.*, autofs, ...) may hang.
bool isLocalType(const std::string& type)
{
    static const char* const kLocal[] = {"ext2",  "ext3",  "ext4",    "xfs",     "btrfs",    "f2fs",    "jfs",
                                         "vfat",  "exfat", "ntfs3",   "hfsplus", "udf",      "iso9660", "squashfs",
                                         "tmpfs", "ramfs", "overlay", "zfs",     "bcachefs", "reiserfs"};
    return std::any_of(std::begin(kLocal), std::end(kLocal), [&type](const char* local) { return type == local; });
}

struct Mount {
    std::string point;
    bool local;
};

// The mount table, read again only when the kernel says it changed.
class MountTable {
public:
    // Whether every mount on the way to the path is local; false when the table is unreadable.
    bool allLocalOnTheWayTo(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        if (!refresh())
            return false;
        for (const Mount& mount : mounts_) {
            const size_t length = mount.point.size();
            const bool onTheWay =
                mount.point == "/" || path == mount.point ||
                (path.size() > length && path.compare(0, length, mount.point) == 0 && path[length] == '/');
            if (onTheWay && !mount.local)
                return false;
        }
        return true;
    }

private:
    bool refresh()
    {
        if (fd_ < 0) {
            fd_ = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
            if (fd_ < 0)
                return false;
        } else {
            // A mount or unmount since the last read shows as a priority event.
            pollfd watch{fd_, POLLPRI, 0};
            if (::poll(&watch, 1, 0) <= 0 || !(watch.revents & (POLLPRI | POLLERR)))
                return true;
        }
        std::string text;
        char buffer[8192];
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            return false;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                mounts_.clear();
                return false;
            }
            if (n == 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
        mounts_.clear();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const size_t first = line.find(' ');
            const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
            const size_t third = second == std::string::npos ? second : line.find(' ', second + 1);
            if (third == std::string::npos)
                continue;
            mounts_.push_back({unescapeMountField(line.substr(first + 1, second - first - 1)),
                               isLocalType(line.substr(second + 1, third - second - 1))});
        }
        return !mounts_.empty();
    }

    std::mutex mutex_;
    int fd_ = -1;
    std::vector<Mount> mounts_;
};

}  // namespace

bool isOnLocalFileSystem(const QString& path)
{
    static MountTable table;
    const QByteArray encoded = QFile::encodeName(path);
    const std::string native(encoded.constData(), static_cast<size_t>(encoded.size()));
    if (native.empty() || native[0] != '/' || native.find('\0') != std::string::npos)
        return false;
    // Only a plain path: "." and ".." would make the table's prefixes say nothing.
    for (size_t at = 0; at != std::string::npos;) {
        const size_t next = native.find('/', at + 1);
        const std::string component = native.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        if (component == "." || component == "..")
            return false;
        at = next;
    }
    if (!table.allLocalOnTheWayTo(native))
        return false;
    // Every component, the last one included: a link on the way could lead anywhere.
    for (size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
        const std::string prefix = end == std::string::npos ? native : native.substr(0, end);
        struct stat info {};
        if (!prefix.empty() && ::lstat(prefix.c_str(), &info) != 0)
            return true;  // nothing further on: a look at it answers at once
        if (S_ISLNK(info.st_mode))
            return false;
        if (end == std::string::npos)
            return true;
    }
}

#else

bool isOnLocalFileSystem(const QString&)
{
    return false;
}

#endif

}  // namespace orvelle::platform
