#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace orvelle::testing {

// The permission bits of what is at the path, the link itself for a link; -1 when nothing is there.
inline int modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 0777);
}

inline bool setMode(const QString& path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// A umask of the test's choosing for the life of the object, such as the permissive one of most
// desktops, under which new files are readable by everyone unless made otherwise.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

}  // namespace orvelle::testing
