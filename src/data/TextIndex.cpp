#include "data/TextIndex.h"

#include "data/Criterion.h"
#include "data/JetLike.h"
#include "data/Sqlite.h"
#include "data/StoredRow.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include <sqlite3.h>

namespace velmo::data::textindex {

namespace {

// Which folding the index holds: a newer Unicode in Qt may fold a character
// otherwise, and the index is then built again.
QString folding() {
    return QStringLiteral("foldForLike 2, Unicode %1").arg(int(QChar::currentUnicodeVersion()));
}

// Bodies never change through the program, so their table keeps no copy of the
// text; notes do, and theirs keeps one, so that a row's entry can be replaced.
// detail=none: the index tells which rows hold a run of three, not where.
constexpr std::string_view kSchema =
    "CREATE VIRTUAL TABLE velmoBody USING fts5(folded, content='', detail=none, "
    "tokenize='trigram case_sensitive 1');"
    "CREATE VIRTUAL TABLE velmoNote USING fts5(folded, detail=none, tokenize='trigram case_sensitive 1');"
    "CREATE TABLE velmoFindState (folding TEXT NOT NULL, stale INTEGER NOT NULL, writing INTEGER NOT NULL, "
    "lastKey INTEGER, firstPage INTEGER, lastPage INTEGER, idsAreNumbers INTEGER, pagesAreNumbers INTEGER);"
    // Finds of "ID = 57" and "page = 12" (bookmarks, the page bar) look the rows up.
    "CREATE INDEX velmoFindID ON tblMain (ID);"
    "CREATE INDEX velmoFindPage ON tblMain (page);"
    "CREATE TRIGGER velmoFindInsert AFTER INSERT ON tblMain BEGIN "
    "UPDATE velmoFindState SET stale = 1; END;"
    "CREATE TRIGGER velmoFindDelete AFTER DELETE ON tblMain BEGIN "
    "UPDATE velmoFindState SET stale = 1; END;"
    // The program's own note writes raise writing around their UPDATE and keep the
    // index in step themselves.
    "CREATE TRIGGER velmoFindUpdate AFTER UPDATE ON tblMain BEGIN "
    "UPDATE velmoFindState SET stale = 1 WHERE writing = 0; END;";

constexpr std::string_view kDrop = "DROP INDEX IF EXISTS velmoFindID;"
                                   "DROP INDEX IF EXISTS velmoFindPage;"
                                   "DROP TRIGGER IF EXISTS velmoFindInsert;"
                                   "DROP TRIGGER IF EXISTS velmoFindDelete;"
                                   "DROP TRIGGER IF EXISTS velmoFindUpdate;"
                                   "DROP TABLE IF EXISTS velmoFindState;"
                                   "DROP TABLE IF EXISTS velmoBody;"
                                   "DROP TABLE IF EXISTS velmoNote;";

// Runs several statements that take no values.
bool execAll(sqlite::Database& db, std::string_view sql) {
    return sqlite3_exec(db.handle(), std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<qint64> lastKey(sqlite::Database& db, const QString& key) {
    sqlite::Statement last(db, QStringLiteral("SELECT max(%1) FROM tblMain").arg(key).toStdString());
    if (last.step() != SQLITE_ROW || last.isNull(0))
        return std::nullopt;
    return last.integer(0);
}

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// "abc" as an FTS5 string: a quote inside is doubled.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

enum class Table { Body, Note };

struct Leaf {
    Table table;
    std::string expression; // empty: no row of the table can match
};

// At most this many of the index's trigrams starting with a digit are asked for
// one "#"; a book with more is read column by column instead.
constexpr int kMostDigitTrigrams = 200;

// The trigrams of the index that start with a digit, ORed: with the two stand-ins
// after each text (foldForIndex), every digit of a text starts one. Empty when the
// table holds none; std::nullopt when it holds too many.
std::optional<std::string> digitTrigrams(sqlite::Database& db, Table table) {
    const char* name = table == Table::Body ? "velmoBody" : "velmoNote";
    const QString terms = QStringLiteral("velmo%1Terms").arg(table == Table::Body ? "Body" : "Note");
    // The table of the index's terms lives in this connection alone, so a book that
    // cannot be written is asked as well.
    if (!sqlite::Statement(db, QStringLiteral("SELECT 1 FROM temp.%1 LIMIT 0").arg(terms).toStdString()).isValid() &&
        !db.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING fts5vocab(main, %2, 'row')")
                     .arg(terms, QLatin1String(name))
                     .toStdString()))
        return std::nullopt;
    sqlite::Statement select(db, QStringLiteral("SELECT term FROM temp.%1 WHERE term >= '0' AND term < ':' LIMIT %2")
                                     .arg(terms)
                                     .arg(kMostDigitTrigrams + 1)
                                     .toStdString());
    std::string expression;
    int count = 0;
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        if (++count > kMostDigitTrigrams)
            return std::nullopt;
        if (!expression.empty())
            expression += " OR ";
        expression += quoted(select.utf8(0));
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return expression.empty() ? expression : '(' + expression + ')';
}

// The runs of three characters of every plain run of the pattern, ANDed: a text
// the pattern matches holds each of its plain runs, so each of their trigrams.
std::optional<Leaf> likeLeaf(sqlite::Database& db, const Criterion::Node& node) {
    if (node.field != Field::Body && node.field != Field::Note)
        return std::nullopt;
    const Table table = node.field == Field::Body ? Table::Body : Table::Note;
    std::set<std::string> trigrams;
    for (const std::string_view run : node.pattern->literalRuns()) {
        if (run.find('\0') != std::string_view::npos)
            continue; // the index holds no NUL (foldForIndex)
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (!isContinuation(run[i]))
                starts.push_back(i);
        }
        starts.push_back(run.size());
        for (std::size_t i = 0; i + 3 < starts.size(); ++i)
            trigrams.insert(std::string(run.substr(starts[i], starts[i + 3] - starts[i])));
    }
    if (trigrams.empty()) {
        // No plain run of three, but a "#": the rows holding a digit, which are few
        // in most books.
        if (!node.pattern->needsDigit())
            return std::nullopt;
        auto digits = digitTrigrams(db, table);
        if (!digits)
            return std::nullopt;
        return Leaf{table, std::move(*digits)};
    }
    std::string expression;
    for (const std::string& trigram : trigrams) {
        if (!expression.empty())
            expression += " AND ";
        expression += quoted(trigram);
    }
    return Leaf{table, std::move(expression)};
}

std::optional<Narrowing> narrow(sqlite::Database& db, const Criterion::Node& node);

// A criterion that narrows to one table alone can stand inside an AND as one term.
std::optional<Leaf> leafOf(sqlite::Database& db, const Criterion& criterion) {
    const Criterion::Node& node = criterion.node();
    if (node.kind == Criterion::Node::Kind::Like)
        return likeLeaf(db, node);
    if (node.kind != Criterion::Node::Kind::Chain)
        return std::nullopt;
    const auto inner = narrow(db, node);
    if (!inner || (!inner->body.empty() && !inner->note.empty()))
        return std::nullopt;
    if (inner->body.empty() && inner->note.empty())
        return Leaf{Table::Body, {}}; // it holds for no row
    const bool body = !inner->body.empty();
    return Leaf{body ? Table::Body : Table::Note, '(' + (body ? inner->body : inner->note) + ')'};
}

// An OR of runs joined by AND. A run narrows by the terms it can ask the index for
// on one table (the body's where it has any): the rows of the run lie among the
// rows holding them. A run with no such term could be any row; a run with a term
// that no row holds, none.
std::optional<Narrowing> narrow(sqlite::Database& db, const Criterion::Node& node) {
    std::vector<std::vector<const Criterion*>> runs(1);
    if (node.kind == Criterion::Node::Kind::Chain) {
        for (std::size_t i = 0; i < node.terms.size(); ++i) {
            if (i > 0 && node.connectors[i - 1] == Connector::Or)
                runs.emplace_back();
            runs.back().push_back(&node.terms[i]);
        }
    }
    Narrowing out;
    for (const auto& run : runs) {
        std::vector<Leaf> leaves;
        if (run.empty()) {
            if (auto leaf = node.kind == Criterion::Node::Kind::Like ? likeLeaf(db, node) : std::nullopt)
                leaves.push_back(std::move(*leaf));
        }
        for (const Criterion* term : run) {
            if (auto leaf = leafOf(db, *term))
                leaves.push_back(std::move(*leaf));
        }
        if (leaves.empty())
            return std::nullopt;
        if (std::any_of(leaves.begin(), leaves.end(), [](const Leaf& l) { return l.expression.empty(); }))
            continue;
        const bool anyBody =
            std::any_of(leaves.begin(), leaves.end(), [](const Leaf& l) { return l.table == Table::Body; });
        const Table table = anyBody ? Table::Body : Table::Note;
        std::string expression;
        for (const Leaf& leaf : leaves) {
            if (leaf.table != table)
                continue;
            if (!expression.empty())
                expression += " AND ";
            expression += leaf.expression;
        }
        std::string& into = table == Table::Body ? out.body : out.note;
        if (!into.empty())
            into += " OR ";
        into += '(' + expression + ')';
    }
    return out;
}

} // namespace

void foldForIndex(std::string_view utf8, std::string& out) {
    const std::size_t start = out.size();
    foldForLike(utf8, out);
    // A NUL would end the text for the tokenizer. No pattern's plain run that is
    // asked of the index holds one (likeLeaf), so any stand-in will do.
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\0') {
            out.replace(i, 1, "\xEF\xBF\xBD");
            i += 2;
        }
    }
    // Two stand-ins after the text (U+FFFF, which no text holds), so that each of
    // its characters, the last two as well, starts a trigram (digitTrigrams).
    out += "\xEF\xBF\xBF\xEF\xBF\xBF";
}

State state(sqlite::Database& db, const QString& key) {
    // The triggers and SQL indexes count only while they are on tblMain: a table
    // renamed away takes its own with it, and the tblMain that took its name has none.
    sqlite::Statement objects(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('velmoBody', 'velmoNote', "
                                  "'velmoFindState') OR (name IN ('velmoFindInsert', 'velmoFindDelete', "
                                  "'velmoFindUpdate', 'velmoFindID', 'velmoFindPage') AND tbl_name = 'tblMain' "
                                  "COLLATE NOCASE)");
    if (objects.step() != SQLITE_ROW || objects.integer(0) == 0)
        return State::Missing;
    if (objects.integer(0) != 8)
        return State::Stale;
    sqlite::Statement row(db, "SELECT folding, stale, lastKey, firstPage, lastPage, idsAreNumbers, pagesAreNumbers "
                              "FROM velmoFindState");
    if (row.step() != SQLITE_ROW || row.text(0) != folding() || row.integer(1) != 0)
        return State::Stale;
    const std::optional<qint64> last = lastKey(db, key);
    const std::optional<qint64> stored = row.isNull(2) ? std::nullopt : std::optional<qint64>(row.integer(2));
    return last == stored ? State::Current : State::Stale;
}

Status build(sqlite::Database& db, const QString& key, const std::function<void(int)>& progress) {
    // Dropping the old index, indexing ID and page and merging the new index each
    // take one step over the whole book, seconds on a large one.
    const sqlite::Database::LongWork longWork(db);
    const auto fail = [&db] {
        const QString error = db.lastError();
        db.exec("ROLLBACK");
        return Status::failure(error);
    };
    if (!db.exec("BEGIN IMMEDIATE"))
        return Status::failure(db.lastError());
    if (!execAll(db, kDrop) || !execAll(db, kSchema))
        return fail();

    sqlite::Statement range(db, QStringLiteral("SELECT min(%1), max(%1) FROM tblMain").arg(key).toStdString());
    if (range.step() != SQLITE_ROW)
        return fail();
    const qint64 first = range.integer(0);
    const qint64 last = range.integer(1);
    const bool empty = range.isNull(1);

    sqlite::Statement rows(
        db, QStringLiteral("SELECT %1, body, note, page, ID FROM tblMain ORDER BY %1").arg(key).toStdString());
    static const std::array<int, 5> columns{4, 3, -1, 1, 2};
    const StoredRow stored(rows, columns);
    std::optional<qint64> firstPage, lastPage;
    // Whether the column holds numbers (or NULL) alone: only then does SQL's "page = 12"
    // find every row that reads as page 12 (a text " 12" does too).
    bool idsAreNumbers = true;
    bool pagesAreNumbers = true;
    const auto isNumber = [&rows](int column) {
        const int type = rows.type(column);
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_NULL;
    };
    sqlite::Statement body(db, "INSERT INTO velmoBody (rowid, folded) VALUES (?1, ?2)");
    sqlite::Statement note(db, "INSERT INTO velmoNote (rowid, folded) VALUES (?1, ?2)");
    if (!rows.isValid() || !body.isValid() || !note.isValid())
        return fail();
    std::string folded;
    const auto add = [&](sqlite::Statement& insert, qint64 row, int column) {
        if (rows.isNull(column))
            return true;
        const std::string_view text = rows.utf8(column);
        if (text.empty())
            return true;
        folded.clear();
        foldForIndex(text, folded);
        return insert.bind(1, row) && insert.bindText(2, folded) && insert.step() == SQLITE_DONE && insert.reset();
    };
    int shown = -1;
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        const qint64 row = rows.integer(0);
        if (!add(body, row, 1) || !add(note, row, 2))
            return fail();
        if (const auto page = stored.number(Field::Page)) {
            firstPage = std::min(firstPage.value_or(*page), *page);
            lastPage = std::max(lastPage.value_or(*page), *page);
        }
        idsAreNumbers = idsAreNumbers && isNumber(4);
        pagesAreNumbers = pagesAreNumbers && isNumber(3);
        if (progress && last > first) {
            const int done = int((row - first) * 100 / (last - first));
            if (done != shown)
                progress(shown = done);
        }
    }
    if (rc != SQLITE_DONE)
        return fail();

    sqlite::Statement stateRow(db, "INSERT INTO velmoFindState (folding, stale, writing, lastKey, firstPage, lastPage, "
                                   "idsAreNumbers, pagesAreNumbers) VALUES (?1, 0, 0, ?2, ?3, ?4, ?5, ?6)");
    if (!stateRow.bind(1, std::optional<QString>(folding())) ||
        !stateRow.bind(2, empty ? std::nullopt : std::optional<qint64>(last)) || !stateRow.bind(3, firstPage) ||
        !stateRow.bind(4, lastPage) || !stateRow.bind(5, std::optional<qint64>(idsAreNumbers)) ||
        !stateRow.bind(6, std::optional<qint64>(pagesAreNumbers)) || stateRow.step() != SQLITE_DONE)
        return fail();
    // One segment per table answers faster than the many a long build leaves.
    if (!db.exec("INSERT INTO velmoBody (velmoBody) VALUES ('optimize')") ||
        !db.exec("INSERT INTO velmoNote (velmoNote) VALUES ('optimize')") || !db.exec("COMMIT"))
        return fail();
    return {};
}

Result<bool> noteWriteBegins(sqlite::Database& db, const QString& key) {
    if (state(db, key) != State::Current)
        return false;
    if (!db.exec("UPDATE velmoFindState SET writing = 1"))
        return Result<bool>::failure(db.lastError());
    return true;
}

bool noteWritten(sqlite::Database& db, const QString& key, qint64 row) {
    sqlite::Statement drop(db, "DELETE FROM velmoNote WHERE rowid = ?1");
    if (!drop.bind(1, row) || drop.step() != SQLITE_DONE)
        return false;
    // The note as the file now holds it, folded as the build folds it.
    sqlite::Statement stored(db, QStringLiteral("SELECT note FROM tblMain WHERE %1 = ?1").arg(key).toStdString());
    if (!stored.bind(1, row) || stored.step() != SQLITE_ROW)
        return false;
    if (!stored.isNull(0) && !stored.utf8(0).empty()) {
        std::string folded;
        foldForIndex(stored.utf8(0), folded);
        sqlite::Statement insert(db, "INSERT INTO velmoNote (rowid, folded) VALUES (?1, ?2)");
        if (!insert.bind(1, row) || !insert.bindText(2, folded) || insert.step() != SQLITE_DONE)
            return false;
    }
    return true;
}

bool noteWritesEnd(sqlite::Database& db) {
    return db.exec("UPDATE velmoFindState SET writing = 0");
}

bool markStale(sqlite::Database& db) {
    sqlite::Statement kept(db, "SELECT count(*) FROM sqlite_master WHERE name = 'velmoFindState'");
    if (kept.step() != SQLITE_ROW)
        return false;
    return kept.integer(0) == 0 || db.exec("UPDATE velmoFindState SET stale = 1");
}

std::optional<std::pair<qint64, qint64>> pages(sqlite::Database& db) {
    sqlite::Statement row(db, "SELECT firstPage, lastPage FROM velmoFindState");
    if (row.step() != SQLITE_ROW || row.isNull(0) || row.isNull(1))
        return std::nullopt;
    return std::pair(row.integer(0), row.integer(1));
}

std::optional<Narrowing> narrowingFor(sqlite::Database& db, const Criterion& criterion) {
    const Criterion::Node& node = criterion.node();
    if (node.kind != Criterion::Node::Kind::Number || (node.field != Field::ID && node.field != Field::Page))
        return narrow(db, node);
    // A row reads as a whole number or as none, so it can only equal a whole number
    // that a double holds exactly.
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (node.number != std::trunc(node.number) || !(std::abs(node.number) < kExact))
        return std::nullopt;
    sqlite::Statement flags(db, "SELECT idsAreNumbers, pagesAreNumbers FROM velmoFindState");
    if (flags.step() != SQLITE_ROW || flags.integer(node.field == Field::ID ? 0 : 1) != 1)
        return std::nullopt;
    Narrowing out;
    out.equals = std::pair(node.field, qint64(node.number));
    return out;
}

} // namespace velmo::data::textindex
