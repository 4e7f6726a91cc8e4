// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::platform {

// True when a file of that path exists, even one locked against reading;
// false for a folder, an empty path or nothing there.
bool FileExists(const QString& path);

} // namespace velmo::platform
