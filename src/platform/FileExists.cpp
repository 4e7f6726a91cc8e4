// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileExists.h"

#include <QFileInfo>

namespace velmo::platform {

// Asking the file system is enough: a file that another program holds locked, or
// that we may not read, still exists; a folder is not a book.
bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace velmo::platform
