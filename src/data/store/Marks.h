// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Book.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// Passages the reader has marked in colour, kept in a table of Velmo's own in the
// book file (velmoMarks: section ID, start and length in the section's body,
// colour, when made, and a hash of the body as it was marked); tblMain stays as
// other programs know it. A mark whose section has since taken another text (a new
// edition of the book) is kept and covers the whole section.
namespace velmo::data {

enum class MarkColour { Yellow, Green, Blue, Pink, Orange };
inline constexpr std::array<MarkColour, 5> kMarkColours{MarkColour::Yellow, MarkColour::Green, MarkColour::Blue,
                                                        MarkColour::Pink, MarkColour::Orange};
// "yellow", "green", ...: the colour's name in the table and in a notes file.
QString markColourName(MarkColour colour);
std::optional<MarkColour> markColourNamed(const QString& name);

struct PassageMark {
    qint64 key = 0; // its row in velmoMarks
    qint64 id = 0;  // the section's ID
    int start = 0;  // in the section's body, in characters
    int length = 0;
    MarkColour colour = MarkColour::Yellow;
    QDateTime made; // invalid when the file gave none
    QString hash;   // bodyHash of the body it was made on
    friend bool operator==(const PassageMark&, const PassageMark&) = default;
};

// A short fingerprint of a section's body, to tell whether it is still the text a mark was made on.
QString bodyHash(const QString& body);
// The [start, start + length) span the mark covers in the body as it now stands:
// its own when the body is the one it was made on, the whole body otherwise.
std::pair<int, int> markSpan(const PassageMark& mark, const QString& body);

// Every mark, in the order made; none when the book has no such table yet.
Result<std::vector<PassageMark>> passageMarks(const Book& book);
// The marks of the sections with these IDs, in the order made.
Result<std::vector<PassageMark>> passageMarksOf(const Book& book, const QList<qint64>& ids);
// The mark's key; a book that cannot be written refuses it with a message saying so.
Result<qint64> addPassageMark(Book& book, const PassageMark& mark);
Status removePassageMarks(Book& book, const std::vector<qint64>& keys);

} // namespace velmo::data
