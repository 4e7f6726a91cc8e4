// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Notes.h"
#include "data/store/ReaderWork.h"
#include "platform/Result.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmo::data {

class Book;

// What became of one note of a notes file carried into a book.
enum class NoteOutcome {
    Written,      // the section held no note
    AlreadyThere, // the section held the same note
    Replaced,     // the section held another note, which gave way (replace was asked for)
    Kept,         // the section holds another note, which stays
    UnknownId,    // no section of the book has the ID
    NoId,         // the note carries no ID
    SharedId,     // more than one section of the book has the ID
    Unreadable,   // the section's note is stored as bytes that are no UTF-8 text, and stays
};

struct MergedNote {
    NoteOutcome outcome = NoteOutcome::Written;
    int line = 0;
    std::optional<qint64> id;
    QString heading;  // of the book's section, where there is one
    int sections = 0; // how many sections of the book have the ID
};

// What became of one named bookmark of a notes file: Written (added), AlreadyThere
// (the book has one of that name on that section), UnknownId, NoId or SharedId.
struct MergedBookmark {
    NoteOutcome outcome = NoteOutcome::Written;
    int line = 0;
    std::optional<qint64> id;
    QString name;
};

// What became of one mark of a notes file: Written (added), AlreadyThere (the
// book has the same mark), UnknownId or SharedId.
struct MergedMark {
    NoteOutcome outcome = NoteOutcome::Written;
    int line = 0;
    qint64 id = 0;
};

struct NoteMergeReport {
    std::vector<MergedNote> notes; // in the file's order
    std::vector<MergedBookmark> bookmarks;
    std::vector<MergedMark> marks;
    int count(NoteOutcome outcome) const;
    // Whether every note of the file is in the book now.
    bool complete() const;
};

// Writes each note of the file into the section of the book with the same ID,
// all in one transaction. A section that holds another note keeps it unless
// replace is true; a line whose note is empty carries nothing and is passed
// over, and so is a note for a section whose own note is not text. When the write fails, the book is left as it was.
Result<NoteMergeReport> mergeNotes(Book& book, const std::vector<FiledNote>& notes, bool replace);
// The same for a whole notes file, its named bookmarks and marks too: a bookmark is added
// unless the book has one of the same name on the same section, a mark unless the
// book has one of the same place and colour on the same section. With dryRun
// nothing is written, and the report says what a merge would do.
// What a merge lists: one line for each note or bookmark that did not simply go
// in ("line 4, ID 12 (Section XV, page 200): kept the book's own note, ..."), then the counts.
QString mergeReportText(const NoteMergeReport& report);
Result<NoteMergeReport> mergeWork(Book& book, const WorkFile& file, bool replace, bool dryRun = false);

} // namespace velmo::data
