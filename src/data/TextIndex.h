#pragma once

#include "data/Section.h"
#include "platform/Result.h"

#include <QString>

#include <functional>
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
// Velmo's) marks it stale through triggers of plain SQL, so that it is not used
// until it has been built again.
namespace textindex {

enum class State {
    Missing, // an earlier version made the book, or it cannot hold one (a view)
    Current,
    Stale, // tblMain changed behind it, or the folding differs from this program's
};

// key is the SQL name of the rows' key in tblMain (its rowid).
State state(sqlite::Database& db, const QString& key);

// Builds the index anew in one transaction, replacing an old or stale one. progress,
// if given, is called now and then with the share done (0 to 100).
Status build(sqlite::Database& db, const QString& key, const std::function<void(int)>& progress = {});

// Around the UPDATEs of notes in tblMain, inside the caller's transaction: before
// them, noteWriteBegins tells whether the index is current (and so to be kept so);
// where it was, noteWritten after each brings the row's entry up to date, and
// noteWritesEnd after the last lets other writers' changes mark the index stale
// again. An index that was stale already is left so, and not used. false when
// SQLite failed.
Result<bool> noteWriteBegins(sqlite::Database& db, const QString& key);
bool noteWritten(sqlite::Database& db, const QString& key, qint64 row);
bool noteWritesEnd(sqlite::Database& db);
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
struct Narrowing {
    std::string body;
    std::string note;
    std::optional<std::pair<Field, qint64>> equals;
};
std::optional<Narrowing> narrowingFor(sqlite::Database& db, const Criterion& criterion);

// The text of a column as the index holds it.
void foldForIndex(std::string_view utf8, std::string& out);

} // namespace textindex
} // namespace velmo::data
