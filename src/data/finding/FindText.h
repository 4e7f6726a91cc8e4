// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The texts a find is made of, the same for the reader's find bar and for
// velmo-book: the find bar's box and the tool's TEXT give one pattern.
namespace velmo::data {

// Leading and trailing blanks removed (blanks only: a tab or a line break stays).
QString trimBlanks(const QString& text);

// What the find box holds once a search starts: trimmed of blanks, and in Whole
// Word mode padded with one blank on each side, which the reader then sees in the box.
QString findBoxText(const QString& typed, bool wholeWord);

// A text anywhere in a field: "*" + text + "*". The reader's wildcards keep their
// meaning; the pattern always reaches the book as a value.
QString containsPattern(const QString& text);

} // namespace velmo::data
