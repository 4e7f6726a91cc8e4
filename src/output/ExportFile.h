// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The exported page: a plain text file with CR LF line ends.
namespace velmo::output {

// The caption, an empty line, the page text and a line end; then, for a note of
// more than one character, "Your Note:" on its own line and the note; then the
// final line end.
QString exportFileText(const QString& caption, const QString& pageText, const QString& note);

} // namespace velmo::output
