// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The reader's notes taken out of a book: as a notes file, which carries them
// into another book (a corrected edition, say), and as a list to read.
//
// The notes file is tab separated like the interchange file, with its escapes:
// a header line "ID<TAB>page<TAB>roman<TAB>note", then one line per section that
// holds a note, in book order. UTF-8, LF line ends.
namespace velmo::data {

class Book;

// Whether a note holds anything: a note the reader emptied is stored as one blank.
bool holdsNote(const std::optional<QString>& note);

// The sections that hold a note, in book order; fails when the book cannot be
// read to its end, rather than give part of the notes as all of them.
Result<std::vector<Section>> notedSections(const Book& book);

// "Section XV, page 200"; "Page 200" for a section without a label, "Section XV"
// for one without a page, "The section with ID 12" for one with neither.
QString noteHeading(const Section& section);

// For each section its heading on a line of its own, its note below it, and an
// empty line; every line ends in CR LF, the note's own lines too.
QString notesText(const std::vector<Section>& sections);

QByteArray writeNotesFile(const std::vector<Section>& sections);

// A note read from a notes file, with the line it stands on.
struct FiledNote {
    int line = 0;
    Section section; // no body
};

// Fails with a message naming the source and the line at fault: the header, the
// number of fields, a field that cannot be read, an ID that comes twice.
Result<std::vector<FiledNote>> parseNotesFile(const QByteArray& bytes, const QString& sourceName);
Result<std::vector<FiledNote>> readNotesFile(const QString& path);
// The bytes of the notes file at path; fails when it cannot be read or is a book.
Result<QByteArray> notesFileBytes(const QString& path);

} // namespace velmo::data
