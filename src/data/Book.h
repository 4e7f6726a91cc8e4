#pragma once

#include "app/Result.h"
#include "data/Section.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmo::data {

class FindIndex;

// The book database: an SQLite file (named velmo.mdb) holding tblMain(ID, page,
// roman, body, note) in book order. The rows are read once into memory; the only
// write is a note, committed to the file at once.
class Book final {
public:
    // Fails with a message naming the file and what is wrong (not a database,
    // no tblMain, a column missing); the file is left untouched. A file that
    // cannot be written opens read-only.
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

    // Stores the note of row index in the file (committed at once) and in memory.
    // Fails with a message naming the file when the note cannot be written.
    Status writeNote(int index, const std::optional<QString>& note);

    // What the finds keep beside the rows: a case-folded copy of the text columns
    // and the latest match sets. A note write keeps it up to date.
    FindIndex& findIndex() const;

    struct Impl;

private:
    explicit Book(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace velmo::data
