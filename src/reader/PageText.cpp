// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/PageText.h"

#include "platform/Title.h"

namespace velmo::reader {

// Assembles the page box's text and the window caption from plain strings, holding no state.
// WriteTextToScreen appends the bodies in order, noting page.size() before each as that section's
// start, and only then cuts the whole with fitPage.
void appendSection(QString& page, const QString& body) {
    page += body;
    page += kCrLf;
    page += kCrLf;
}

QString fitPage(const QString& page) {
    // A page of exactly 31500 characters passes whole; the rule and the warning come on top of the
    // limit.
    if (page.size() <= kPageLimit)
        return page;
    return page.left(kPageLimit) + kCrLf + kCrLf + QString(17, QLatin1Char('-')) + kCrLf + kTruncationWarning;
}

QString numberText(qint64 value) {
    const QString digits = QString::number(value);
    // 12 gives " 12", -3 gives "-3".
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

QString pageCaption(const QString& roman, const QString& fromPage, const QString& toPage, bool queryActive) {
    QString caption = platform::kTitle;
    if (!roman.isEmpty())
        caption += QStringLiteral(" - Section: ") + roman;
    if (fromPage == toPage || queryActive)
        caption += QStringLiteral("  p.") + fromPage;
    else
        caption += QStringLiteral("  pp.") + fromPage + QLatin1Char('-') + toPage;
    return caption;
}

qsizetype highlightStart(const QString& page, const QString& find) {
    // An empty text would otherwise match at 0, and the caller would move the focus to the page.
    if (find.size() <= 1)
        return -1;
    return page.indexOf(find, 0, Qt::CaseInsensitive);
}

} // namespace velmo::reader
