// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::navigation {

// The numeric value of a text as the reader's entries and the stored bookmark IDs
// are read: the number the text begins with, surrounding blanks ignored ("12abc"
// is 12, "12.5" is 12.5, " 40 " is 40); a text that does not begin with a number,
// the empty text included, is 0.
double numericValue(const QString& text);

} // namespace velmo::navigation
