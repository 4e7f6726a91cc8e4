// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/FindText.h"

namespace velmo::data {

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    // For a text of blanks alone, first has already reached last, so this loop ends at once and
    // the result is empty.
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString findBoxText(const QString& typed, bool wholeWord) {
    const QString trimmed = trimBlanks(typed);
    // Blanks alone in Whole Word mode give two blanks, not an empty text.
    return wholeWord ? QLatin1Char(' ') + trimmed + QLatin1Char(' ') : trimmed;
}

QString containsPattern(const QString& text) {
    return QLatin1Char('*') + text + QLatin1Char('*');
}

} // namespace velmo::data
