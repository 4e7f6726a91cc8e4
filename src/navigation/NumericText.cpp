// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/NumericText.h"

namespace velmo::navigation {

namespace {
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

double numericValue(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point count together: ".5" has one and goes on, "-" has none and
    // gives 0.
    if (digits == 0)
        return 0;
    // An exponent counts only when a digit follows it: "1e3" is 1000, "1e" is 1.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // j looks ahead while i stays before the "e", so "1e+" is still cut to "1".
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // A number too large for a double, such as "1e999", fails the conversion and gives 0.
    return ok ? value : 0;
}

} // namespace velmo::navigation
