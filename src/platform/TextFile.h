#pragma once

#include "platform/Result.h"

#include <QString>

namespace velmo::platform {

// Replaces the file at path with text (UTF-8) as a whole: the text goes to a
// temporary file beside it that is renamed into place, so a failed write leaves
// the old file, or no file, and never half of one.
Status writeTextFile(const QString& path, const QString& text);

} // namespace velmo::platform
