// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The page as the reader sees it, built from the book cursor's rows: the text
// that goes into the page box and the window caption that names it.
namespace velmo::reader {

// The page box shows not much more than 32000 characters; a longer page is cut here.
inline constexpr qsizetype kPageLimit = 31500;

inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kTruncationWarning =
    QStringLiteral("WARNING: You requested more than 32,000 characters, which is more than can be displayed. "
                   "This output has been truncated to 31500 characters.");

// Every body, the last one included, is followed by two line ends; the body is used as stored.
void appendSection(QString& page, const QString& body);

// The page whole when it fits, otherwise its first kPageLimit characters, two line ends,
// a rule of 17 hyphens, a line end and the warning (no line end after it).
QString fitPage(const QString& page);

// How the number-to-text conversion writes a number: one leading blank unless it is negative.
QString numberText(qint64 value);

// "The Velmoran", " - Section: " and the label when there is one, then "  p." and the first
// page when both pages are the same or a query is shown, otherwise "  pp." first "-" last.
QString pageCaption(const QString& roman, const QString& fromPage, const QString& toPage, bool queryActive);

// Where the find text first occurs in the page, letters compared without regard to case;
// -1 when it does not occur or when it is shorter than two characters.
qsizetype highlightStart(const QString& page, const QString& find);

} // namespace velmo::reader
