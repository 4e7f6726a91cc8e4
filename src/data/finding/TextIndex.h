// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "platform/Result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmo::data {

class Criterion;

namespace sqlite {
class Database;
}

// The find index a book file keeps beside tblMain: the body and note of every
// section, folded as finds fold them (foldForLike), cut into every run of three
// characters (SQLite's FTS5 trigram tables velmoBody and velmoNote). A find asks
// it which rows may hold the plain runs of its pattern, and the pattern itself
// then decides each of those rows, so an answer is always exactly the pattern's
// over the stored text; the index only spares reading the others.
//
// It is never behind the text: a note is written to it in the same transaction as
// to tblMain, and any other change to tblMain (another program's, an earlier
// Velmo's) marks it stale through triggers of plain SQL, or, where the triggers
// were off, fails the check made at every open (verify), so that it is not used
// until it has been built again.
namespace textindex {

enum class State {
    Missing, // an earlier version made the book, or it cannot hold one (a view)
    Current,
    Stale, // tblMain changed behind it, or the folding differs from this program's
};

// key is the SQL name of the rows' key in tblMain (its rowid). What the index's
// own records say, cheaply enough for every find.
State state(sqlite::Database& db, const QString& key);

// The check made at every open, a few milliseconds at any size: state() Current,
// the index counting the texts it was left with, the
// file's change counter as the index last saw them (any write that passed the
// index by, triggers off or not, moves the counter on), and a few rows picked at
// random found in the index as they stand in tblMain. false: treat it as stale.
bool verify(sqlite::Database& db, const QString& key);

// Builds the index anew, replacing an old or stale one, a step at a time.
// Mode::Shared is for a book others may have open: each step is one short
// transaction, so that tblMain stays readable and notes writable meanwhile (a note
// the reader writes during the build is indexed at its end; another program's
// write starts the build over). Mode::Private is for a file nobody else sees yet
// (velmo-book import): one transaction. FTS5's bulk settings hold during the
// build, the segments are merged into one at its end, and a file that gives freed
// pages back (auto_vacuum incremental, as velmo-book import makes them) gives
// them back. A build given up half way (the program closed) is begun again from
// nothing by the next. On a full disk (diskFull()) what it wrote is dropped and
// the failure kept in the book, see worthBuilding.
class Build final {
public:
    enum class Mode { Shared, Private };
    enum class Step { Going, Done, Failed };
    Build(sqlite::Database& db, QString key, Mode mode);
    ~Build();
    Build(const Build&) = delete;
    Build& operator=(const Build&) = delete;

    Step step();
    // The share done, 0 to 100.
    int percent() const;
    qint64 rowsIndexed() const;
    const QString& error() const;
    bool diskFull() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Every step of a shared build; progress, if given, is called now and then with
// the share done (0 to 100).
Status build(sqlite::Database& db, const QString& key, const std::function<void(int)>& progress = {});

// false after a build that failed on a full disk, as long as the book is unchanged
// since and the free space (freeBytes now) has not grown by about the book's size.
bool worthBuilding(sqlite::Database& db, qint64 freeBytes);
// Compares the index with tblMain row by row (every trigram of every text) and its
// records with what they record, calling differs with each difference found, in
// words for the reader of velmo-book check; the count of differences.
Result<qint64> compare(sqlite::Database& db, const QString& key, const std::function<void(const QString&)>& differs);

// What the reader is told, once, when that happened.
inline constexpr const char* kSlowerFinds = "finds will be slower until there is room on the disk";

// Around the UPDATEs of notes in tblMain, inside the caller's transaction: before
// them, noteWriteBegins tells whether the index is current (and so to be kept so);
// where it was, noteWritten after each brings the row's entry up to date, and
// noteWritesEnd after the last lets other writers' changes mark the index stale
// again. An index that was stale already is left so, and not used; the change
// counter is carried forward as ownTablesWritten does. false when SQLite failed.
Result<bool> noteWriteBegins(sqlite::Database& db, const QString& key);
bool noteWritten(sqlite::Database& db, const QString& key, qint64 row);
bool noteWritesEnd(sqlite::Database& db);
// Inside the transaction of a write of Velmo's own tables beside tblMain (marks,
// named bookmarks), which the index does not hold: the change counter that write
// moves on is recorded with the index, as a note write records it, so that the
// check at the next open does not take the index for stale. Only where the
// counter the index was left with is the file's own: a write that passed the
// index by before is not hidden. false when SQLite failed.
bool ownTablesWritten(sqlite::Database& db);
// After notes were written without their entries (the index would not take them):
// marks the index stale, as the triggers do for other programs' writes; Velmo's
// own connections run no triggers. true also where the book has no index.
bool markStale(sqlite::Database& db);

// The first and last page the book's sections carry, kept with the index when it
// was built (a page that is no whole number counts for none); std::nullopt when
// no section carries one. Good only while the index is current.
std::optional<std::pair<qint64, qint64>> pages(sqlite::Database& db);

// What the index is asked for a criterion: an FTS5 expression over velmoBody and
// one over velmoNote (either may be empty: no rows from that table). The rows of
// both together hold every row that can satisfy the criterion. For "ID = 57" or
// "page = 12", where the column holds numbers alone, the rows of that value
// (equals). std::nullopt when the criterion cannot be narrowed (a pattern without
// three plain characters in a row on some side of an OR, a condition on another
// column). Good only while the index is current.
// For a label equal to a text (locating a section), where every label is ASCII
// text, so that SQL's NOCASE equality is the finds' folded one: the rows of that
// label through the SQL index velmoRoman (roman).
struct Narrowing {
    std::string body;
    std::string note;
    std::optional<std::pair<Field, qint64>> equals;
    std::optional<std::string> roman;
};
std::optional<Narrowing> narrowingFor(sqlite::Database& db, const Criterion& criterion);
// About what share of the rows with keys from low to high the index gives for
// narrowing's body and note, told from a few short runs of keys spread over that
// range (a key missing there counts as a row the index does not give; the rows of
// a label or a value are not counted). std::nullopt when the index cannot be read.
std::optional<double> sampledShare(sqlite::Database& db, const Narrowing& narrowing, qint64 low, qint64 high);

// The text of a column as the index holds it.
void foldForIndex(std::string_view utf8, std::string& out);

} // namespace textindex
} // namespace velmo::data
