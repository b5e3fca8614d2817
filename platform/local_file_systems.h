#pragma once

#include <QString>

#include <string>

namespace orvelle::platform {

// Whether looking at this absolute path cannot keep the caller waiting: every folder on its way
// lies on a file system of this machine's own disks or memory (not a network share, a FUSE or
// automount point, which may take minutes to answer when their server is gone), and none of its
// components is a symbolic link, which could lead onto one. False whenever that cannot be told.
bool isOnLocalFileSystem(const QString& path);

// A field of the kernel's mount table as the name it stands for: blanks, tabs, line breaks and
// backslashes are written there as three octal digits.
std::string unescapeMountField(const std::string& field);

}  // namespace orvelle::platform
