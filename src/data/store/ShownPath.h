// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>

namespace velmo::data {

// A file's path as a message names it: in double quotes, with the system's separators.
inline QString shownPath(const QString& path) {
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

} // namespace velmo::data
