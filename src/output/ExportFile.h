#pragma once

#include "app/Result.h"

#include <QString>

// The exported page: a plain text file with CR LF line ends.
namespace velmo::output {

// The caption, an empty line, the page text and a line end; then, for a note of
// more than one character, "Your Note:" on its own line and the note; then the
// final line end.
QString exportFileText(const QString& caption, const QString& pageText, const QString& note);

// Replaces the file at path with text (UTF-8) as a whole: the text goes to a
// temporary file beside it that is renamed into place, so a failed write leaves
// the old file, or no file, and never half of one.
Status writeTextFile(const QString& path, const QString& text);

} // namespace velmo::output
