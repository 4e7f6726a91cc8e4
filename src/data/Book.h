#pragma once

#include "data/Section.h"
#include "platform/Result.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmo::data {

class FindIndex;

enum class NoteWrite {
    Written,
    // The file's note had been changed by another program since it was read; it
    // is left as it is and becomes the row's note in memory.
    ChangedElsewhere,
};

// The book database: an SQLite file (named velmo.mdb) holding tblMain(ID, page,
// roman, body, note) in book order. The rows are read once into memory; the only
// write is a note, committed to the file at once.
class Book final {
public:
    // Fails with a message naming the file and what is wrong (not a database,
    // no tblMain, a column missing); the file is left untouched. A file that
    // cannot be written opens read-only. A write that a crashed writer left
    // unfinished is rolled back first, where the file and its folder can be written.
    static Result<std::shared_ptr<Book>> open(const QString& path);
    // Writes a new book atomically (a temporary file renamed into place).
    static Status create(const QString& path, const std::vector<Section>& rows);

    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    const QString& path() const;
    bool isReadOnly() const;
    int size() const;
    const Section& row(int index) const; // index in book order, 0-based
    const std::vector<Section>& rows() const;

    // Stores the note of row index in the file (committed at once) and in memory,
    // provided the file still holds the row's note as it was read: a note another
    // program wrote meanwhile is not written over (ChangedElsewhere). Fails with a
    // message naming the file when the note cannot be written.
    Result<NoteWrite> writeNote(int index, const std::optional<QString>& note);
    // Stores several notes (row index, note) in one transaction: all of them or,
    // when any cannot be written, none. A row whose note in the file is no longer
    // the one read fails the whole write, as another program has been at the notes.
    Status writeNotes(const std::vector<std::pair<int, std::optional<QString>>>& notes);

    // The number cells that hold no whole number, in book order; they read as NULL.
    const std::vector<UnreadNumber>& unreadNumbers() const;

    // What the finds keep beside the rows: a case-folded copy of the text columns
    // and the latest match sets. A note write keeps it up to date.
    FindIndex& findIndex() const;

    struct Impl;

private:
    explicit Book(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace velmo::data
