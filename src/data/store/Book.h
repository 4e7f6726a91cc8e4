// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "data/store/StoredRow.h"
#include "platform/Result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace velmo::data {

class FindEngine;

enum class NoteWrite {
    Written,
    // The file's note had been changed by another program since it was read; it
    // is left as it is.
    ChangedElsewhere,
};

namespace sqlite {
class Database;
class Statement;
} // namespace sqlite

// The book database: an SQLite file (named velmo.mdb) holding tblMain(ID, page,
// roman, body, note) in book order, the order its rows are stored in. Rows are
// read from the file as they are asked for, by a key that names a row for as
// long as the book is open; nothing of every row is kept. The only write is a
// note, committed to the file at once.
class Book final {
public:
    using Key = qint64;

    struct Options {
        // A book that can be written and has no current find index gains one now,
        // in one transaction (it takes a while on a large book). Off, the finds
        // read the searched column instead.
        bool buildIndex = true;
        // Called now and then while the index is built, with the share done (0 to 100).
        std::function<void(int)> progress;
    };
    // Fails with a message naming the file and what is wrong (not a database,
    // no tblMain, a column missing); the file is left untouched. A file that
    // cannot be written opens read-only. A write that a crashed writer left
    // unfinished is rolled back first, where the file and its folder can be written.
    static Result<std::shared_ptr<Book>> open(const QString& path, const Options& options);
    static Result<std::shared_ptr<Book>> open(const QString& path) { return open(path, Options{}); }

    // Writes a new book atomically (a temporary file renamed into place), row by
    // row, so that a book of any size needs little memory.
    class Writer final {
    public:
        explicit Writer(QString path);
        ~Writer(); // a writer not finished leaves nothing behind
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        Status add(const Section& row);
        // indexing, if given, builds the find index into the new file before it is
        // put in place, and is called now and then with the sections indexed of all.
        Status finish(const std::function<void(qint64, qint64)>& indexing = {});

    private:
        struct Impl;
        std::unique_ptr<Impl> m_impl;
    };
    static Status create(const QString& path, const std::vector<Section>& rows);

    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    const QString& path() const;
    bool isReadOnly() const;
    // Whether finds can ask the book's index (see TextIndex.h): it passed the check
    // at open (or recheckIndex) and is still current.
    bool hasCurrentIndex() const;
    // Whether the index is to be built (IndexBuilder): the book can be written, and
    // its index is missing or stale, unless a build failed on a full disk and
    // neither the book nor the free space has changed since.
    bool wantsIndex() const;
    // Checks the index again, after another connection built it.
    void recheckIndex();
    // For the reader, once: why the index could not be built at open (a full disk), or empty.
    const QString& indexNotice() const;

    // The rows in book order, by key.
    std::optional<Key> first() const;
    std::optional<Key> last() const;
    std::optional<Key> after(Key key) const;
    std::optional<Key> before(Key key) const;
    bool contains(Key key) const;
    // How many rows; counted when first asked.
    qint64 size() const;
    std::optional<Section> read(Key key) const;
    // Whether the last of the reads above (first to read) found the file held by
    // another program (a write of its own, for longer than SQLite waits): its "no
    // row" is then no end of the book, and the read is to be tried again later.
    bool lastReadBusy() const;
    // Steps a read of the book's connection made elsewhere (a find through the index),
    // so that lastReadBusy tells of it as of the reads above.
    int stepRead(sqlite::Statement& statement) const;
    // The first and last page the sections carry (a page that is no whole number
    // counts for none); std::nullopt when none carries one. Kept with the find
    // index, else worked out from the page column once.
    std::optional<std::pair<qint64, qint64>> pageRange() const;
    // Every row, in book order: for small books and for checks. A read that fails
    // part way gives the rows read before it.
    std::vector<Section> readAll() const;

    // Reads the rows in book order from from on (every row when from is empty),
    // taking the columns asked for and ID, until visit returns false.
    // The row view is only good during the call.
    Status scan(const std::vector<Field>& fields, std::optional<Key> from,
                const std::function<bool(Key, const StoredRow&)>& visit) const;

    // Stores the note of row key in the file (committed at once, with the find
    // index in the same transaction), provided the file still holds shown, the
    // note the reader was shown: a note another program wrote meanwhile is not
    // written over (ChangedElsewhere). Fails with a message naming the file when
    // the note cannot be written.
    Result<NoteWrite> writeNote(Key key, const std::optional<QString>& note, const std::optional<QString>& shown);
    // Stores several notes in one transaction: all of them or, when any cannot be
    // written, none. A row whose note in the file is no longer the one shown fails
    // the whole write, as another program has been at the notes.
    struct NoteChange {
        Key key = 0;
        std::optional<QString> shown;
        std::optional<QString> note;
    };
    Status writeNotes(const std::vector<NoteChange>& notes);

    FindEngine& findEngine() const;

    // For the finds: the connection, the table the rows are read from and the SQL
    // name of their key.
    sqlite::Database& database() const;
    const QString& source() const;
    const QString& keyName() const;

    struct Impl;

private:
    explicit Book(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Whether path names a file that is there, as a book or an Access book must be:
// fails with the message the reader is shown when no path was given, nothing is
// there or it is a folder.
Status checkBookPath(const QString& path);

} // namespace velmo::data
