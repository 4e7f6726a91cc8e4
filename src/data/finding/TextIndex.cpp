// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/TextIndex.h"

#include "data/finding/Criterion.h"
#include "data/finding/JetLike.h"
#include "data/store/Sqlite.h"
#include "data/store/StoredRow.h"

#include <QChar>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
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
constexpr std::string_view kTables =
    "CREATE VIRTUAL TABLE velmoBody USING fts5(folded, content='', detail=none, "
    "tokenize='trigram case_sensitive 1');"
    "CREATE VIRTUAL TABLE velmoNote USING fts5(folded, detail=none, tokenize='trigram case_sensitive 1');";

// The tables FTS5 keeps the two indexes in, but for their settings (_config):
// what a build made elsewhere brings into the book, a piece at a time in the
// order of their keys. true: a rowid table (id); false: an _idx table, keyed by
// segment and term.
constexpr std::array<std::pair<std::string_view, bool>, 7> kIndexTables{{
    {"velmoBody_data", true},
    {"velmoBody_idx", false},
    {"velmoBody_docsize", true},
    {"velmoNote_data", true},
    {"velmoNote_idx", false},
    {"velmoNote_docsize", true},
    {"velmoNote_content", true},
}};

constexpr std::string_view kRecords =
    // building is 1 while the rows go in. What the open check compares: how many
    // texts each table holds, the schema's version and the file's change counter
    // as the index was last brought up to date.
    "CREATE TABLE velmoFindState (folding TEXT NOT NULL, stale INTEGER NOT NULL, writing INTEGER NOT NULL, "
    "building INTEGER NOT NULL, lastKey INTEGER, firstPage INTEGER, lastPage INTEGER, idsAreNumbers INTEGER, "
    "pagesAreNumbers INTEGER, romansArePlain INTEGER, bodies INTEGER, notes INTEGER, changeCounter INTEGER, "
    "schemaVersion INTEGER);"
    // The rows whose notes the reader wrote while the index was being built.
    "CREATE TABLE velmoFindPending (row INTEGER PRIMARY KEY);"
    "CREATE TRIGGER velmoFindInsert AFTER INSERT ON tblMain BEGIN "
    "UPDATE velmoFindState SET stale = 1; END;"
    "CREATE TRIGGER velmoFindDelete AFTER DELETE ON tblMain BEGIN "
    "UPDATE velmoFindState SET stale = 1; END;"
    // The program's own note writes raise writing around their UPDATE and keep the
    // index in step themselves.
    "CREATE TRIGGER velmoFindUpdate AFTER UPDATE ON tblMain BEGIN "
    "UPDATE velmoFindState SET stale = 1 WHERE writing = 0; END;";

// The index's records and triggers: without them an index left in the book is
// taken for missing or stale.
constexpr std::string_view kDropRecords = "DROP TRIGGER IF EXISTS velmoFindInsert;"
                                          "DROP TRIGGER IF EXISTS velmoFindDelete;"
                                          "DROP TRIGGER IF EXISTS velmoFindUpdate;"
                                          "DROP TABLE IF EXISTS velmoFindState;"
                                          "DROP TABLE IF EXISTS velmoFindPending;"
                                          "DROP TABLE IF EXISTS velmoFindFailed;";
// The index itself, after its records. The SQL indexes on tblMain stay: SQLite
// keeps them up to date.
constexpr std::string_view kDropTables = "DROP TABLE IF EXISTS velmoBody;"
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
        expression += (quoted)(select.utf8(0));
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
        expression += (quoted)(trigram);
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

namespace {

// The file's change counter (bytes 24 to 27 of its header), which SQLite raises
// by one at every transaction that writes the file, whoever writes it; unlike
// PRAGMA data_version it means the same to every connection and survives a
// reopen. Read through SQLite's own handle of the file: a second handle closed
// in this process would drop SQLite's locks on it. std::nullopt where it is not
// kept so (a book in WAL mode).
std::optional<qint64> changeCounter(sqlite::Database& db) {
    sqlite::Statement mode(db, "PRAGMA journal_mode");
    if (mode.step() != SQLITE_ROW || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    mode.reset();
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return std::nullopt;
    std::array<unsigned char, 4> bytes{};
    if (file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 24) != SQLITE_OK)
        return std::nullopt;
    return (qint64(bytes[0]) << 24) | (qint64(bytes[1]) << 16) | (qint64(bytes[2]) << 8) | qint64(bytes[3]);
}

// The counter the file will carry once the transaction under way commits.
std::optional<qint64> counterAfterCommit(sqlite::Database& db) {
    const auto now = changeCounter(db);
    return now ? std::optional<qint64>((*now + 1) & 0xFFFFFFFF) : std::nullopt;
}

std::optional<qint64> integerOf(sqlite::Database& db, const char* sql) {
    sqlite::Statement s(db, sql);
    if (s.step() != SQLITE_ROW || s.isNull(0))
        return std::nullopt;
    return s.integer(0);
}

// How many texts an FTS5 table holds, as it counts them itself: the first varint
// of its averages record.
qint64 indexedTexts(sqlite::Database& db, const char* table) {
    sqlite::Statement s(
        db, QStringLiteral("SELECT block FROM %1_data WHERE id = 1").arg(QLatin1String(table)).toStdString());
    if (s.step() != SQLITE_ROW)
        return 0;
    const std::string_view block = s.utf8(0);
    quint64 value = 0;
    for (std::size_t i = 0; i < block.size() && i < 9; ++i) {
        const auto byte = static_cast<unsigned char>(block[i]);
        if (i == 8)
            return qint64((value << 8) | byte);
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return qint64(value);
}

// The rarest trigrams of a folded text, at most most of them, each once: the
// index keeps a list of rows per trigram, and a common one's (" th") is long to
// seek in where a rare one's is short. Rarity is told by the letters a trigram
// holds; one that takes in the stand-ins after the text comes last, as most
// texts end alike.
std::vector<std::string> rarestTrigramsOf(std::string_view folded, std::size_t most) {
    constexpr std::string_view kStandIn = "\xEF\xBF\xBF";
    constexpr int kStandInScore = 1000;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (!isContinuation(folded[i]))
            starts.push_back(i);
    }
    starts.push_back(folded.size());
    if (starts.size() < 4)
        return {};
    std::vector<std::pair<int, std::string_view>> scored;
    for (std::size_t i = 0; i + 3 < starts.size(); ++i) {
        const std::string_view trigram = folded.substr(starts[i], starts[i + 3] - starts[i]);
        int score = 0;
        for (const char c : trigram)
            score += proseFrequency(static_cast<unsigned char>(c));
        if (trigram.find(kStandIn) != std::string_view::npos)
            score += kStandInScore;
        scored.emplace_back(score, trigram);
    }
    std::sort(scored.begin(), scored.end());
    scored.erase(std::unique(scored.begin(), scored.end()), scored.end());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < scored.size() && out.size() < most; ++i)
        out.emplace_back(scored[i].second);
    return out;
}

// Whether the table's entry for row agrees with the text the row holds: none for
// an empty text; else an entry holding the most rarest of the text's trigrams,
// and for the notes, which keep their text, that very text.
bool entryAgrees(sqlite::Database& db, Table table, qint64 row, const std::optional<std::string_view>& text,
                 std::size_t most) {
    const char* name = table == Table::Body ? "velmoBody" : "velmoNote";
    sqlite::Statement present(
        db, QStringLiteral("SELECT 1 FROM %1_docsize WHERE id = ?1").arg(QLatin1String(name)).toStdString());
    if (!present.bind(1, row))
        return false;
    const int rc = present.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return false;
    if (!text || text->empty())
        return rc == SQLITE_DONE;
    if (rc != SQLITE_ROW)
        return false;
    std::string folded;
    foldForIndex(*text, folded);
    if (table == Table::Note) {
        sqlite::Statement stored(db, "SELECT folded FROM velmoNote WHERE rowid = ?1");
        if (!stored.bind(1, row) || stored.step() != SQLITE_ROW || stored.utf8(0) != folded)
            return false;
    }
    std::string expression;
    for (const std::string& trigram : rarestTrigramsOf(folded, most)) {
        if (!expression.empty())
            expression += " AND ";
        expression += (quoted)(trigram);
    }
    if (expression.empty())
        return true;
    sqlite::Statement match(
        db, QStringLiteral("SELECT 1 FROM %1 WHERE %1 MATCH ?1 AND rowid = ?2").arg(QLatin1String(name)).toStdString());
    return match.bindText(1, expression) && match.bind(2, row) && match.step() == SQLITE_ROW;
}

std::optional<std::string_view> columnText(sqlite::Statement& s, int column) {
    return s.isNull(column) ? std::nullopt : std::optional<std::string_view>(s.utf8(column));
}

// How many rows the open check confirms, picked at random each time.
constexpr int kRowsConfirmed = 3;

// A write the file system refused: no room (SQLITE_FULL), or a write cut short,
// as a file-size limit or a quota cuts it (SQLite tells those apart from other
// failed writes only by an errno it may no longer hold).
bool isDiskFull(const sqlite::Database& db) {
    return db.lastErrorCode() == SQLITE_FULL || db.lastExtendedErrorCode() == SQLITE_IOERR_WRITE;
}

bool indexNote(sqlite::Database& db, const QString& key, qint64 row) {
    sqlite::Statement drop(db, "DELETE FROM velmoNote WHERE rowid = ?1");
    if (!drop.bind(1, row) || drop.step() != SQLITE_DONE)
        return false;
    // The note as the file now holds it, folded as the build folds it.
    sqlite::Statement stored(db, QStringLiteral("SELECT note FROM tblMain WHERE %1 = ?1").arg(key).toStdString());
    if (!stored.bind(1, row))
        return false;
    const int rc = stored.step();
    if (rc == SQLITE_DONE)
        return true; // the row is gone
    if (rc != SQLITE_ROW)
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

void giveUp(sqlite::Database& db) {
    // What the build left is dropped, and the failure kept with the counter the
    // book then carries and the free space, so that the build is tried again only
    // once either has changed.
    if (!db.exec("BEGIN IMMEDIATE"))
        return;
    const qint64 free =
        QStorageInfo(QFileInfo(QString::fromUtf8(sqlite3_db_filename(db.handle(), "main"))).absolutePath())
            .bytesAvailable();
    if (!execAll(db, kDropRecords) || !execAll(db, kDropTables) ||
        !db.exec("CREATE TABLE velmoFindFailed (changeCounter INTEGER, freeBytes INTEGER)")) {
        db.exec("ROLLBACK");
        return;
    }
    sqlite::Statement record(db, "INSERT INTO velmoFindFailed (changeCounter, freeBytes) VALUES (?1, ?2)");
    if (!record.bind(1, counterAfterCommit(db)) || !record.bind(2, std::optional<qint64>(free)) ||
        record.step() != SQLITE_DONE || !db.exec("COMMIT")) {
        db.exec("ROLLBACK");
        return;
    }
    if (integerOf(db, "PRAGMA auto_vacuum") == 2 && db.exec("PRAGMA incremental_vacuum")) {
        // The pages given back were the counter's last change: keep it so.
        sqlite::Statement counter(db, "UPDATE velmoFindFailed SET changeCounter = ?1");
        if (db.exec("BEGIN IMMEDIATE") && counter.bind(1, counterAfterCommit(db)) && counter.step() == SQLITE_DONE)
            db.exec("COMMIT");
        else
            db.exec("ROLLBACK");
    }
}

} // namespace

State state(sqlite::Database& db, const QString& key) {
    // The triggers and SQL indexes count only while they are on tblMain: a table
    // renamed away takes its own with it, and the tblMain that took its name has none.
    sqlite::Statement objects(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('velmoBody', 'velmoNote', "
                                  "'velmoFindState', 'velmoFindPending') OR (name IN ('velmoFindInsert', "
                                  "'velmoFindDelete', 'velmoFindUpdate', 'velmoFindID', 'velmoFindPage', "
                                  "'velmoRoman') AND tbl_name = 'tblMain' COLLATE NOCASE)");
    if (objects.step() != SQLITE_ROW || objects.integer(0) == 0)
        return State::Missing;
    if (objects.integer(0) != 10)
        return State::Stale;
    sqlite::Statement row(db, "SELECT folding, stale, building, lastKey FROM velmoFindState");
    if (row.step() != SQLITE_ROW || row.text(0) != folding() || row.integer(1) != 0 || row.integer(2) != 0)
        return State::Stale;
    const std::optional<qint64> last = lastKey(db, key);
    const std::optional<qint64> stored = row.isNull(3) ? std::nullopt : std::optional<qint64>(row.integer(3));
    return last == stored ? State::Current : State::Stale;
}

bool verify(sqlite::Database& db, const QString& key) {
    // One read transaction: no writer commits between the reads.
    if (!db.exec("BEGIN"))
        return false;
    const auto checked = [&] {
        if (state(db, key) != State::Current)
            return false;
        sqlite::Statement row(db, "SELECT bodies, notes, changeCounter, schemaVersion FROM velmoFindState");
        if (row.step() != SQLITE_ROW)
            return false;
        // An index emptied or changed behind the program's back counts other texts.
        if (row.integer(0) != indexedTexts(db, "velmoBody") || row.integer(1) != indexedTexts(db, "velmoNote"))
            return false;
        // Any write since the index was last brought up to date, by a program that
        // left it alone (triggers off, say), moved the counter on.
        const auto counter = changeCounter(db);
        if (counter && !row.isNull(2) && *counter != row.integer(2))
            return false;
        const auto first = integerOf(db, QStringLiteral("SELECT min(%1) FROM tblMain").arg(key).toStdString().c_str());
        const auto last = lastKey(db, key);
        if (!first || !last)
            return true;
        sqlite::Statement pick(db,
                               QStringLiteral("SELECT %1, body, note FROM tblMain WHERE %1 >= ?1 ORDER BY %1 LIMIT 1")
                                   .arg(key)
                                   .toStdString());
        for (int i = 0; i < kRowsConfirmed; ++i) {
            const qint64 at = *first + qint64(QRandomGenerator::global()->bounded(double(*last - *first + 1)));
            if (!pick.bind(1, std::min(at, *last)) || pick.step() != SQLITE_ROW)
                return false;
            const qint64 found = pick.integer(0);
            if (!entryAgrees(db, Table::Body, found, columnText(pick, 1), 8) ||
                !entryAgrees(db, Table::Note, found, columnText(pick, 2), 8))
                return false;
            pick.reset();
        }
        return true;
    }();
    db.exec("COMMIT");
    return checked;
}

struct Build::Impl {
    Impl(sqlite::Database& database, QString rowKey, Mode buildMode)
        : db(database), key(std::move(rowKey)), mode(buildMode) {}
    enum class Phase { Start, Clear, SqlIndexes, Rows, Merge, Copy, Finish, Vacuum, Done };
    sqlite::Database& db;
    QString key;
    Mode mode;
    // Where a shared build indexes the rows: a private temporary file, in one
    // transaction of its own, so that the book is held only while rows are read
    // and while the index made is copied in.
    sqlite::Database scratch;
    Phase phase = Phase::Start;
    int sqlIndex = 0;
    int sqlIndexEnded = 0;
    int mergeTable = 0;
    std::size_t copyTable = 0;
    // The key of the last row copied of that table: its id, or its segment and term.
    std::optional<std::pair<qint64, std::string>> copiedTo;
    int restarts = 0;
    int percent = 0;
    qint64 rows = 0;
    QString error;
    bool diskFull = false;
    // What the rows read so far showed.
    std::optional<qint64> builtTo, first, last, firstPage, lastPage;
    bool idsAreNumbers = true, pagesAreNumbers = true, romansArePlain = true;
};

namespace {

constexpr std::array<std::string_view, 3> kSqlIndexes{
    // Finds of "ID = 57" and "page = 12" (bookmarks, the page bar) look the rows up;
    // locating a section label too. SQLite keeps them up to date itself.
    "CREATE INDEX IF NOT EXISTS velmoFindID ON tblMain (ID)",
    "CREATE INDEX IF NOT EXISTS velmoFindPage ON tblMain (page)",
    "CREATE INDEX IF NOT EXISTS velmoRoman ON tblMain (roman COLLATE NOCASE)",
};

// One transaction of the shared build does about this much work on the book, to
// which its commit adds a few milliseconds: other programs, and the reader's own
// note writes, wait at most that. The reader's wait is one frame (16 ms) at most,
// its own write and the looks of its busy wait included.
constexpr qint64 kTransactionMs = 4;
// Rows of a table copied or deleted between looks at the clock.
constexpr int kRowsBetweenLooks = 8;
// The folded text read from the book in one step before it is indexed.
constexpr std::size_t kChunkBytes = 512 * 1024;
// FTS5's pending changes are held in memory up to this size before they are
// written out as a segment (the build as a whole stays well under 64 MiB).
constexpr int kHashBytes = 24 * 1024 * 1024;
constexpr int kScratchCacheKiB = 4 * 1024;
// Pages of the index merged in one step, and pages given back to the file
// system in one transaction.
constexpr int kMergePages = 500;
constexpr int kVacuumPages = 256;
constexpr int kMostRestarts = 3;
// Before each of its write transactions a shared build lets a writer of this
// process that waited for the book within this long (the reader saving a note)
// go first, looking again every kGiveWayStep, for at most kMostGivings looks.
constexpr std::chrono::milliseconds kGiveWay{30};
constexpr std::chrono::milliseconds kGiveWayStep{5};
constexpr int kMostGivings = 40;
// How often the making of the SQL indexes is ended for a waiting writer before it
// is let run to its end.
constexpr int kMostIndexesEnded = 8;

// Shadow tables can be written only with SQLite's defensive mode off, which this
// holds for the copy of an index made elsewhere into the book: its statements are
// the build's own, on tables it made in an earlier transaction of this build that
// no other writer has come between since (the change counter says so).
class ShadowWrites final {
public:
    explicit ShadowWrites(sqlite::Database& db) : m_db(db) { setDefensive(0); }
    ~ShadowWrites() { setDefensive(1); }
    ShadowWrites(const ShadowWrites&) = delete;
    ShadowWrites& operator=(const ShadowWrites&) = delete;

private:
    void setDefensive(int on) { sqlite3_db_config(m_db.handle(), SQLITE_DBCONFIG_DEFENSIVE, on, nullptr); }
    sqlite::Database& m_db;
};

// The bulk settings while the rows go in: no merging of segments on the way
// (they are merged once at the end), and more of them held in memory.
bool setBulk(sqlite::Database& db) {
    for (const char* table : {"velmoBody", "velmoNote"}) {
        if (!db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('automerge', 0);")
                         .arg(QLatin1String(table))
                         .toStdString()) ||
            !db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('hashsize', %2);")
                         .arg(QLatin1String(table))
                         .arg(kHashBytes)
                         .toStdString()))
            return false;
    }
    return true;
}

// The tables of an index the book holds already, and the rows of each that a
// build deletes a slice at a time before it drops the index: the index of a large
// book dropped whole holds the book for as long as freeing every page of it takes.
// What FTS5 reads to drop a table stays: its settings (_config), and its averages
// and structure (ids 1 to 10 of _data).
struct LeftTable {
    QString name;
    QString keys;
    QString rows; // a SELECT of the keys of the rows to delete
};
std::vector<LeftTable> tablesLeft(sqlite::Database& db) {
    std::vector<LeftTable> left;
    sqlite::Statement s(db, "SELECT s.name FROM sqlite_master AS t JOIN sqlite_master AS s ON s.type = 'table' AND "
                            "s.name IN (t.name || '_data', t.name || '_idx', t.name || '_docsize', "
                            "t.name || '_content') WHERE t.type = 'table' AND t.name IN ('velmoBody', 'velmoNote')");
    while (s.step() == SQLITE_ROW) {
        LeftTable& table = left.emplace_back();
        table.name = s.text(0);
        table.keys =
            table.name.endsWith(QLatin1String("_idx")) ? QStringLiteral("segid, term") : QStringLiteral("rowid");
        table.rows =
            QStringLiteral("SELECT %1 FROM %2%3")
                .arg(table.keys, table.name,
                     table.name.endsWith(QLatin1String("_data")) ? QStringLiteral(" WHERE rowid > 10") : QString());
    }
    return left;
}

// A private temporary database (SQLite removes its file on close), neither
// journaled nor synced: a crash loses only the build, which the book's records
// then show as not done.
bool openScratch(sqlite::Database& scratch) {
    return scratch.open(QString(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX) &&
           scratch.exec("PRAGMA journal_mode = OFF") && scratch.exec("PRAGMA synchronous = OFF") &&
           scratch.exec("PRAGMA locking_mode = EXCLUSIVE") &&
           scratch.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kScratchCacheKiB).toStdString()) &&
           execAll(scratch, kTables) && setBulk(scratch) && scratch.exec("BEGIN");
}

} // namespace

Build::Build(sqlite::Database& db, QString key, Mode mode) : m_impl(std::make_unique<Impl>(db, std::move(key), mode)) {}
Build::~Build() = default;

int Build::percent() const {
    return m_impl->percent;
}
const QString& Build::error() const {
    return m_impl->error;
}
qint64 Build::rowsIndexed() const {
    return m_impl->rows;
}
bool Build::diskFull() const {
    return m_impl->diskFull;
}

Build::Step Build::step() {
    Impl& b = *m_impl;
    sqlite::Database& db = b.db;
    // Indexing ID, page and label and the private build's merge each take one step
    // over the whole book, seconds on a large one.
    const sqlite::Database::LongWork longWork(db);
    const sqlite::Database::LongWork scratchWork(b.scratch);
    const bool shared = b.mode == Mode::Shared;
    // Where the rows are indexed and merged.
    sqlite::Database& target = shared ? b.scratch : db;
    using Phase = Impl::Phase;
    if (b.phase == Phase::Done)
        return Step::Done;

    const auto failOn = [&](sqlite::Database& where) {
        b.error = where.lastError();
        b.diskFull = isDiskFull(where);
        db.exec("ROLLBACK");
        b.scratch.close();
        if (shared && b.diskFull)
            giveUp(db);
        b.phase = Phase::Done;
        return Step::Failed;
    };
    const auto fail = [&] { return failOn(db); };
    const auto giveWay = [&] {
        for (int i = 0; shared && i < kMostGivings && db.othersWaitedWithin(kGiveWay); ++i)
            std::this_thread::sleep_for(kGiveWayStep);
    };
    const auto commit = [&](Phase next) {
        if (shared) {
            // The counter this transaction leaves, for the next one to see that no
            // other writer came between.
            sqlite::Statement counter(db, "UPDATE velmoFindState SET changeCounter = ?1");
            if (!counter.bind(1, counterAfterCommit(db)) || counter.step() != SQLITE_DONE || !db.exec("COMMIT"))
                return fail();
        }
        b.phase = next;
        return Step::Going;
    };

    if (b.phase == Phase::Start) {
        if (shared && !openScratch(b.scratch))
            return failOn(b.scratch);
        giveWay();
        if (!db.exec("BEGIN IMMEDIATE"))
            return fail();
        // An SQL index of the name left on a table renamed away would keep the new
        // tblMain from gaining its own.
        std::vector<QString> strays;
        {
            sqlite::Statement s(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN ('velmoFindID', "
                                    "'velmoFindPage', 'velmoRoman') AND tbl_name <> 'tblMain' COLLATE NOCASE");
            while (s.step() == SQLITE_ROW)
                strays.push_back(s.text(0));
        }
        for (const QString& name : strays) {
            if (!db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name).toStdString()))
                return fail();
        }
        // An index the book holds already goes first: its records at once, so that
        // it is taken for stale from here on, then its tables emptied a slice at a
        // time (Phase::Clear), and then, empty, dropped here.
        if (shared) {
            const std::vector<LeftTable> left = tablesLeft(db);
            if (std::any_of(left.begin(), left.end(), [&db](const LeftTable& table) {
                    return sqlite::Statement(db, (table.rows + QStringLiteral(" LIMIT 1")).toStdString()).step() ==
                           SQLITE_ROW;
                })) {
                if (!execAll(db, kDropRecords) || !db.exec("COMMIT"))
                    return fail();
                b.phase = Phase::Clear;
                return Step::Going;
            }
        }
        if (!execAll(db, kDropRecords) || !execAll(db, kDropTables) || !execAll(db, kTables) || !execAll(db, kRecords))
            return fail();
        sqlite::Statement stateRow(db, "INSERT INTO velmoFindState (folding, stale, writing, building) "
                                       "VALUES (?1, 0, 0, 1)");
        if (!stateRow.bind(1, std::optional<QString>(folding())) || stateRow.step() != SQLITE_DONE)
            return fail();
        if (!shared && !setBulk(db))
            return fail();
        const auto first =
            integerOf(db, QStringLiteral("SELECT min(%1) FROM tblMain").arg(b.key).toStdString().c_str());
        b.first = first;
        b.last = lastKey(db, b.key);
        b.builtTo.reset();
        b.firstPage.reset();
        b.lastPage.reset();
        b.idsAreNumbers = b.pagesAreNumbers = b.romansArePlain = true;
        b.sqlIndex = 0;
        b.sqlIndexEnded = 0;
        b.mergeTable = 0;
        b.copyTable = 0;
        b.copiedTo.reset();
        b.percent = 0;
        b.rows = 0;
        return commit(Phase::SqlIndexes);
    }

    if (b.phase == Phase::Clear) {
        // The tables of the index left in the book, which nobody else reads now
        // that its records are gone.
        giveWay();
        if (!db.exec("BEGIN IMMEDIATE"))
            return fail();
        QElapsedTimer clock;
        clock.start();
        {
            const ShadowWrites writes(db);
            for (const LeftTable& table : tablesLeft(db)) {
                sqlite::Statement slice(db, QStringLiteral("DELETE FROM %1 WHERE (%2) IN (%3 LIMIT %4)")
                                                .arg(table.name, table.keys, table.rows)
                                                .arg(kRowsBetweenLooks)
                                                .toStdString());
                if (!slice.isValid())
                    return fail();
                while (clock.elapsed() < kTransactionMs) {
                    if (slice.step() != SQLITE_DONE || !slice.reset())
                        return fail();
                    if (db.changes() == 0)
                        break;
                }
            }
        }
        if (!db.exec("COMMIT"))
            return fail();
        // Every table was found empty within the time.
        if (clock.elapsed() < kTransactionMs)
            b.phase = Phase::Start;
        return Step::Going;
    }

    // The rows are read in a transaction that only reads, the index made of them
    // merged with the book left alone, and only the rest writes the book.
    const bool readsBook = b.phase == Phase::Rows;
    const bool usesBook = b.phase != Phase::Merge;
    if (shared && usesBook && !readsBook)
        giveWay();
    if (shared && usesBook && !db.exec(readsBook ? "BEGIN" : "BEGIN IMMEDIATE"))
        return fail();
    if (shared && usesBook) {
        // Another program wrote the book meanwhile, past the index: the build begins
        // again (the reader's own note writes keep it up to date, see noteWritten).
        sqlite::Statement row(db, "SELECT stale, changeCounter FROM velmoFindState");
        if (row.step() != SQLITE_ROW)
            return fail();
        const auto counter = changeCounter(db);
        if (row.integer(0) != 0 || (counter && !row.isNull(1) && *counter != row.integer(1))) {
            row.reset();
            db.exec("ROLLBACK");
            b.scratch.close();
            if (++b.restarts > kMostRestarts) {
                b.error = QStringLiteral("the book kept being changed by another program");
                b.phase = Phase::Done;
                return Step::Failed;
            }
            b.phase = Phase::Start;
            return Step::Going;
        }
    }

    switch (b.phase) {
    case Phase::SqlIndexes: {
        // Each is one statement over the whole table (a second on a large book): a
        // shared build ends it for a writer that waits, and makes it again after.
        db.setGivesWay(shared && b.sqlIndexEnded < kMostIndexesEnded);
        const bool made = db.exec(kSqlIndexes[std::size_t(b.sqlIndex)]);
        db.setGivesWay(false);
        if (!made && db.gaveWay()) {
            db.exec("ROLLBACK");
            ++b.sqlIndexEnded;
            return Step::Going;
        }
        if (!made)
            return fail();
        ++b.sqlIndex;
        return commit(b.sqlIndex < int(kSqlIndexes.size()) ? Phase::SqlIndexes : Phase::Rows);
    }
    case Phase::Rows: {
        sqlite::Statement rows(db, QStringLiteral("SELECT %1, body, note, page, ID, roman FROM tblMain%2 ORDER BY %1")
                                       .arg(b.key, b.builtTo ? QStringLiteral(" WHERE %1 > ?1").arg(b.key) : QString())
                                       .toStdString());
        static const std::array<int, 5> columns{4, 3, 5, 1, 2};
        const StoredRow stored(rows, columns);
        if (!rows.isValid() || (b.builtTo && !rows.bind(1, *b.builtTo)))
            return fail();
        // A chunk of rows folded, read while the book is held, indexed after.
        struct Folded {
            qint64 row;
            Table table;
            std::size_t end; // of its text in texts
        };
        std::vector<Folded> chunk;
        std::string texts;
        const auto add = [&](Table table, qint64 row, int column) {
            if (rows.isNull(column))
                return;
            const std::string_view text = rows.utf8(column);
            if (text.empty())
                return;
            foldForIndex(text, texts);
            chunk.push_back({row, table, texts.size()});
        };
        const auto isNumber = [&rows](int column) {
            const int type = rows.type(column);
            return type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_NULL;
        };
        // The read holds the book too: a writer commits only once it ends.
        QElapsedTimer clock;
        clock.start();
        int rc;
        bool more = false;
        while ((rc = rows.step()) == SQLITE_ROW) {
            const qint64 row = rows.integer(0);
            add(Table::Body, row, 1);
            add(Table::Note, row, 2);
            if (const auto page = stored.number(Field::Page)) {
                b.firstPage = std::min(b.firstPage.value_or(*page), *page);
                b.lastPage = std::max(b.lastPage.value_or(*page), *page);
            }
            // Whether the column holds numbers (or NULL) alone: only then does SQL's
            // "page = 12" find every row that reads as page 12 (a text " 12" does too).
            b.idsAreNumbers = b.idsAreNumbers && isNumber(4);
            b.pagesAreNumbers = b.pagesAreNumbers && isNumber(3);
            // Whether SQL's NOCASE equality of labels is the finds' folded one: for
            // texts of ASCII letters alone.
            if (b.romansArePlain && rows.type(5) != SQLITE_NULL) {
                const std::string_view roman = rows.utf8(5);
                b.romansArePlain = rows.type(5) == SQLITE_TEXT && std::all_of(roman.begin(), roman.end(), [](char c) {
                                       return c != 0 && static_cast<unsigned char>(c) < 0x80;
                                   });
            }
            b.builtTo = row;
            if (b.last && b.first && *b.last > *b.first)
                b.percent = int((row - *b.first) * 85 / (*b.last - *b.first));
            ++b.rows;
            if (texts.size() >= kChunkBytes || (b.rows % kRowsBetweenLooks == 0 && clock.elapsed() >= kTransactionMs)) {
                more = true;
                break;
            }
        }
        if (!more && rc != SQLITE_DONE)
            return fail();
        rows.reset();
        if (shared && !db.exec("COMMIT"))
            return fail();
        sqlite::Statement body(target, "INSERT INTO velmoBody (rowid, folded) VALUES (?1, ?2)");
        sqlite::Statement note(target, "INSERT INTO velmoNote (rowid, folded) VALUES (?1, ?2)");
        std::size_t start = 0;
        for (const Folded& f : chunk) {
            sqlite::Statement& insert = f.table == Table::Body ? body : note;
            if (!insert.bind(1, f.row) || !insert.bindText(2, std::string_view(texts).substr(start, f.end - start)) ||
                insert.step() != SQLITE_DONE || !insert.reset())
                return failOn(target);
            start = f.end;
        }
        if (more)
            return Step::Going;
        b.percent = 85;
        if (!shared) {
            // One transaction: one merge of all segments.
            if (!db.exec("INSERT INTO velmoBody (velmoBody) VALUES ('optimize')") ||
                !db.exec("INSERT INTO velmoNote (velmoNote) VALUES ('optimize')"))
                return fail();
            b.phase = Phase::Finish;
            return step();
        }
        b.phase = Phase::Merge;
        return Step::Going;
    }
    case Phase::Merge: {
        // Merged a piece at a time, down to one segment per table: a find then asks
        // one b-tree.
        const char* table = b.mergeTable == 0 ? "velmoBody" : "velmoNote";
        const int before = sqlite3_total_changes(target.handle());
        if (!target.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('merge', -%2)")
                             .arg(QLatin1String(table))
                             .arg(kMergePages)
                             .toStdString()))
            return failOn(target);
        b.percent = std::min(b.percent + 1, 90);
        if (sqlite3_total_changes(target.handle()) - before < 2 && ++b.mergeTable == 2) {
            if (!target.exec("COMMIT"))
                return failOn(target);
            b.percent = 90;
            b.phase = Phase::Copy;
        }
        return Step::Going;
    }
    case Phase::Copy: {
        // The index made in the scratch file goes into the book's tables, which the
        // build made empty and nobody else writes while it runs.
        const ShadowWrites writes(db);
        QElapsedTimer clock;
        clock.start();
        while (b.copyTable < kIndexTables.size()) {
            const auto& [table, byRowid] = kIndexTables[b.copyTable];
            const QLatin1String name(table.data());
            // From the row after the last copied; a term is a blob.
            sqlite::Statement from(
                b.scratch,
                byRowid ? QStringLiteral("SELECT * FROM %1 WHERE id > ?1 ORDER BY id").arg(name).toStdString()
                        : QStringLiteral(
                              "SELECT * FROM %1 WHERE (segid, term) > (?1, CAST(?2 AS BLOB)) ORDER BY segid, term")
                              .arg(name)
                              .toStdString());
            const auto& [afterKey, afterTerm] =
                b.copiedTo.value_or(std::pair<qint64, std::string>(std::numeric_limits<qint64>::min(), {}));
            if (!from.isValid() || !from.bind(1, afterKey) || (!byRowid && !from.bindText(2, afterTerm)))
                return failOn(b.scratch);
            const int width = from.columnCount();
            QString values = QStringLiteral("?1");
            for (int i = 2; i <= width; ++i)
                values += QStringLiteral(", ?%1").arg(i);
            // The tables hold only the records FTS5 made them with, which those copied
            // replace: a table's structure record stays there at every step, as the
            // drop of the table after a build given up half way reads it.
            sqlite::Statement into(
                db, QStringLiteral("INSERT OR REPLACE INTO %1 VALUES (%2)").arg(name, values).toStdString());
            if (!into.isValid())
                return fail();
            int rc;
            int copied = 0;
            bool more = false;
            while ((rc = from.step()) == SQLITE_ROW) {
                for (int i = 0; i < width; ++i) {
                    if (!into.bindColumn(i + 1, from, i))
                        return fail();
                }
                if (into.step() != SQLITE_DONE || !into.reset())
                    return fail();
                b.copiedTo.emplace(from.integer(0), byRowid ? std::string() : std::string(from.utf8(1)));
                if (++copied % kRowsBetweenLooks == 0 && clock.elapsed() >= kTransactionMs) {
                    more = true;
                    break;
                }
            }
            if (!more && rc != SQLITE_DONE)
                return failOn(b.scratch);
            if (more)
                break;
            ++b.copyTable;
            b.copiedTo.reset();
        }
        b.percent = std::min(b.percent + 1, 97);
        if (b.copyTable < kIndexTables.size())
            return commit(Phase::Copy);
        // The scratch file (the size of the index) is let go once the book is.
        const Step copied = commit(Phase::Finish);
        b.scratch.close();
        return copied;
    }
    case Phase::Finish: {
        // The notes the reader wrote while the rows went in, as they are now.
        {
            std::vector<qint64> pending;
            sqlite::Statement s(db, "SELECT row FROM velmoFindPending");
            while (s.step() == SQLITE_ROW)
                pending.push_back(s.integer(0));
            for (const qint64 row : pending) {
                if (!indexNote(db, b.key, row))
                    return fail();
            }
        }
        if (!db.exec("DELETE FROM velmoFindPending"))
            return fail();
        // Back to FTS5's own settings (its defaults) for the note writes to come.
        for (const char* table : {"velmoBody", "velmoNote"}) {
            if (!shared && (!db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('automerge', 4)")
                                         .arg(QLatin1String(table))
                                         .toStdString()) ||
                            !db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('hashsize', 1048576)")
                                         .arg(QLatin1String(table))
                                         .toStdString())))
                return fail();
        }
        sqlite::Statement stateRow(db, "UPDATE velmoFindState SET stale = 0, building = 0, lastKey = ?1, "
                                       "firstPage = ?2, lastPage = ?3, idsAreNumbers = ?4, pagesAreNumbers = ?5, "
                                       "romansArePlain = ?6");
        if (!stateRow.bind(1, b.last) || !stateRow.bind(2, b.firstPage) || !stateRow.bind(3, b.lastPage) ||
            !stateRow.bind(4, std::optional<qint64>(b.idsAreNumbers)) ||
            !stateRow.bind(5, std::optional<qint64>(b.pagesAreNumbers)) ||
            !stateRow.bind(6, std::optional<qint64>(b.romansArePlain)) || stateRow.step() != SQLITE_DONE)
            return fail();
        if (shared)
            return commit(Phase::Vacuum);
        if (!db.exec("COMMIT"))
            return fail();
        b.phase = Phase::Vacuum;
        return step();
    }
    case Phase::Vacuum: {
        // A book that gives freed pages back (one made by velmo-book import) ends no
        // larger than its rows and their index.
        if (shared || db.exec("BEGIN IMMEDIATE")) {
            const bool incremental = integerOf(db, "PRAGMA auto_vacuum") == 2;
            if (incremental &&
                !db.exec(QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(shared ? kVacuumPages : 0).toStdString()))
                return fail();
            const bool done = !incremental || integerOf(db, "PRAGMA freelist_count").value_or(0) == 0 || !shared;
            // The schema as it now stands, the counter, and the texts as FTS5 counts
            // them once committed (not before) are what the open check compares.
            sqlite::Statement schema(db, "UPDATE velmoFindState SET schemaVersion = ?1, changeCounter = ?2, "
                                         "bodies = ?3, notes = ?4");
            if (!schema.bind(1, integerOf(db, "PRAGMA schema_version")) || !schema.bind(2, counterAfterCommit(db)) ||
                !schema.bind(3, std::optional<qint64>(indexedTexts(db, "velmoBody"))) ||
                !schema.bind(4, std::optional<qint64>(indexedTexts(db, "velmoNote"))) || schema.step() != SQLITE_DONE ||
                !db.exec("COMMIT"))
                return fail();
            if (!done)
                return Step::Going;
            b.percent = 100;
            b.phase = Phase::Done;
            return Step::Done;
        }
        return fail();
    }
    default:
        return fail();
    }
}

Status build(sqlite::Database& db, const QString& key, const std::function<void(int)>& progress) {
    Build building(db, key, Build::Mode::Shared);
    int shown = -1;
    Build::Step step;
    while ((step = building.step()) == Build::Step::Going) {
        if (progress && building.percent() != shown)
            progress(shown = building.percent());
    }
    if (step == Build::Step::Failed)
        return Status::failure(building.error());
    if (progress && shown != 100)
        progress(100);
    return {};
}

bool worthBuilding(sqlite::Database& db, qint64 freeBytes) {
    sqlite::Statement failed(db, "SELECT changeCounter, freeBytes FROM velmoFindFailed");
    if (failed.step() != SQLITE_ROW)
        return true;
    const auto counter = changeCounter(db);
    if (!counter || failed.isNull(0) || *counter != failed.integer(0))
        return true;
    // Room for about the book once more, or 16 MiB, more than when the build failed.
    const qint64 bookBytes = QFileInfo(QString::fromUtf8(sqlite3_db_filename(db.handle(), "main"))).size();
    return freeBytes >= failed.integer(1) + std::max<qint64>(bookBytes, 16 * 1024 * 1024);
}

namespace {

// Rows whose entries differ between the book's index and one made afresh, in key
// order, each once.
using Rows = std::vector<qint64>;

void settle(Rows& rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

// Two statements of (trigram, row), each in FTS5's order (the trigram's bytes,
// then the row), walked side by side: a row is apart where one lists an entry the
// other does not.
bool entriesApart(sqlite::Statement& book, sqlite::Statement& afresh, Rows& apart) {
    constexpr std::size_t kSettleAt = 1 << 20;
    int inBook = book.step();
    int inAfresh = afresh.step();
    while (inBook == SQLITE_ROW || inAfresh == SQLITE_ROW) {
        int order = inBook == SQLITE_ROW ? -1 : 1;
        if (inBook == SQLITE_ROW && inAfresh == SQLITE_ROW) {
            order = book.utf8(0).compare(afresh.utf8(0));
            if (order == 0)
                order = book.integer(1) < afresh.integer(1) ? -1 : book.integer(1) > afresh.integer(1) ? 1 : 0;
        }
        if (order <= 0) {
            if (order < 0)
                apart.push_back(book.integer(1));
            inBook = book.step();
        }
        if (order >= 0) {
            if (order > 0)
                apart.push_back(afresh.integer(1));
            inAfresh = afresh.step();
        }
        if (apart.size() >= kSettleAt)
            settle(apart);
    }
    return inBook == SQLITE_DONE && inAfresh == SQLITE_DONE;
}

// Two statements of (row[, text]) in row order, walked side by side: a row is
// apart where one lists it and the other does not, or their texts differ.
bool recordsApart(sqlite::Statement& book, sqlite::Statement& afresh, Rows& apart) {
    const bool withText = book.columnCount() > 1;
    int inBook = book.step();
    int inAfresh = afresh.step();
    while (inBook == SQLITE_ROW || inAfresh == SQLITE_ROW) {
        const qint64 a = inBook == SQLITE_ROW ? book.integer(0) : std::numeric_limits<qint64>::max();
        const qint64 b = inAfresh == SQLITE_ROW ? afresh.integer(0) : std::numeric_limits<qint64>::max();
        const bool both = inBook == SQLITE_ROW && inAfresh == SQLITE_ROW && a == b;
        if (!both || (withText && book.utf8(1) != afresh.utf8(1)))
            apart.push_back(std::min(a, b));
        if (inBook == SQLITE_ROW && a <= b)
            inBook = book.step();
        if (inAfresh == SQLITE_ROW && b <= a)
            inAfresh = afresh.step();
    }
    return inBook == SQLITE_DONE && inAfresh == SQLITE_DONE;
}

// Indexes every text of the book afresh in a private file and finds, per table,
// the rows whose entries the book's index holds otherwise: another trigram, one
// missing, a text held where the row has none or the other way round, and (for
// notes, whose table keeps the text) another text.
Status rowsApart(sqlite::Database& db, const QString& key, std::array<Rows, 2>& apart) {
    using R = Status;
    sqlite::Database afresh;
    if (!openScratch(afresh))
        return R::failure(afresh.lastError());
    {
        sqlite::Statement rows(db,
                               QStringLiteral("SELECT %1, body, note FROM tblMain ORDER BY %1").arg(key).toStdString());
        sqlite::Statement body(afresh, "INSERT INTO velmoBody (rowid, folded) VALUES (?1, ?2)");
        sqlite::Statement note(afresh, "INSERT INTO velmoNote (rowid, folded) VALUES (?1, ?2)");
        std::string folded;
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            for (const Table table : {Table::Body, Table::Note}) {
                const int column = table == Table::Body ? 1 : 2;
                if (rows.isNull(column) || rows.utf8(column).empty())
                    continue;
                folded.clear();
                foldForIndex(rows.utf8(column), folded);
                sqlite::Statement& insert = table == Table::Body ? body : note;
                if (!insert.bind(1, rows.integer(0)) || !insert.bindText(2, folded) || insert.step() != SQLITE_DONE ||
                    !insert.reset())
                    return R::failure(afresh.lastError());
            }
        }
        if (rc != SQLITE_DONE)
            return R::failure(db.lastError());
    }
    if (!afresh.exec("COMMIT"))
        return R::failure(afresh.lastError());
    for (const Table table : {Table::Body, Table::Note}) {
        const QString name = table == Table::Body ? QStringLiteral("velmoBody") : QStringLiteral("velmoNote");
        const std::string vocab =
            QStringLiteral("CREATE VIRTUAL TABLE temp.velmoCheck%1 USING fts5vocab(main, %1, instance)")
                .arg(name)
                .toStdString();
        if (!db.exec(vocab))
            return R::failure(db.lastError());
        if (!afresh.exec(vocab))
            return R::failure(afresh.lastError());
        Rows& rows = apart[std::size_t(table)];
        const std::string entries = QStringLiteral("SELECT term, doc FROM temp.velmoCheck%1").arg(name).toStdString();
        sqlite::Statement bookEntries(db, entries);
        sqlite::Statement afreshEntries(afresh, entries);
        if (!entriesApart(bookEntries, afreshEntries, rows))
            return R::failure(bookEntries.isValid() ? db.lastError() : afresh.lastError());
        const std::string held = table == Table::Body ? "SELECT id FROM velmoBody_docsize ORDER BY id"
                                                      : "SELECT rowid, folded FROM velmoNote ORDER BY rowid";
        sqlite::Statement bookHeld(db, held);
        sqlite::Statement afreshHeld(afresh, held);
        if (!recordsApart(bookHeld, afreshHeld, rows))
            return R::failure(db.lastError());
        if (!db.exec(QStringLiteral("DROP TABLE temp.velmoCheck%1").arg(name).toStdString()))
            return R::failure(db.lastError());
        settle(rows);
    }
    return {};
}

} // namespace

Result<qint64> compare(sqlite::Database& db, const QString& key, const std::function<void(const QString&)>& differs) {
    using R = Result<qint64>;
    const auto failed = [&db] { return R::failure(db.lastError()); };
    qint64 found = 0;
    const auto tell = [&](const QString& what) {
        ++found;
        differs(what);
    };
    switch (state(db, key)) {
    case State::Missing:
        tell(QStringLiteral("the book has no find index"));
        return found;
    case State::Current:
        break;
    case State::Stale: {
        const auto tables = integerOf(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('velmoBody', "
                                          "'velmoNote', 'velmoFindState')");
        sqlite::Statement row(db, "SELECT folding, stale, building, lastKey FROM velmoFindState");
        if (tables != 3 || row.step() != SQLITE_ROW) {
            tell(QStringLiteral("the find index is incomplete: some of its tables or tblMain's triggers and SQL "
                                "indexes are missing"));
            return found;
        }
        if (row.text(0) != folding())
            tell(QStringLiteral("the find index folds letters as another version did (%1)").arg(row.text(0)));
        if (row.integer(1) != 0)
            tell(QStringLiteral("the find index is marked stale: tblMain was changed past it"));
        if (row.integer(2) != 0)
            tell(QStringLiteral("the find index was being built, and the build did not end"));
        const auto last = lastKey(db, key);
        if (last != (row.isNull(3) ? std::nullopt : std::optional<qint64>(row.integer(3))))
            tell(QStringLiteral("the last section is not the one the find index was built for"));
        break;
    }
    }
    sqlite::Statement counts(db, "SELECT bodies, notes, changeCounter, schemaVersion FROM velmoFindState");
    if (counts.step() != SQLITE_ROW)
        return failed();
    if (counts.integer(0) != indexedTexts(db, "velmoBody") || counts.integer(1) != indexedTexts(db, "velmoNote"))
        tell(QStringLiteral("the find index counts other texts than it was left with (%1 bodies and %2 notes "
                            "recorded, %3 and %4 counted)")
                 .arg(counts.integer(0))
                 .arg(counts.integer(1))
                 .arg(indexedTexts(db, "velmoBody"))
                 .arg(indexedTexts(db, "velmoNote")));
    if (const auto counter = changeCounter(db); counter && !counts.isNull(2) && *counter != counts.integer(2))
        tell(QStringLiteral("the book was written after the find index was last brought up to date"));
    counts.reset();

    // Row by row: the index holds each text as the row holds it, and nothing more.
    // The book's texts are indexed afresh in a private file, as a build indexes them,
    // and the two indexes are walked side by side (a query per row would ask FTS5
    // for every trigram of every text, minutes for a whole Bible).
    std::array<Rows, 2> differing;
    if (const auto walked = rowsApart(db, key, differing); !walked)
        return R::failure(walked.error());
    constexpr int kMostRowsTold = 100;
    qint64 rowsDiffering = 0;
    sqlite::Statement rows(db, QStringLiteral("SELECT %1, ID FROM tblMain ORDER BY %1").arg(key).toStdString());
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        const qint64 row = rows.integer(0);
        for (const Table table : {Table::Body, Table::Note}) {
            const Rows& apart = differing[std::size_t(table)];
            if (!std::binary_search(apart.begin(), apart.end(), row))
                continue;
            if (++rowsDiffering <= kMostRowsTold)
                tell(QStringLiteral("section ID %1 (row %2): the find index does not hold its %3 as the book does")
                         .arg(rows.isNull(1) ? QStringLiteral("\\N") : rows.text(1))
                         .arg(row)
                         .arg(table == Table::Body ? QStringLiteral("body") : QStringLiteral("note")));
            else
                ++found;
        }
    }
    if (rc != SQLITE_DONE)
        return failed();
    if (rowsDiffering > kMostRowsTold)
        differs(QStringLiteral("... and %1 more texts that differ").arg(rowsDiffering - kMostRowsTold));
    for (const char* table : {"velmoBody", "velmoNote"}) {
        sqlite::Statement strays(db, QStringLiteral("SELECT count(*) FROM %1_docsize WHERE id NOT IN (SELECT %2 FROM "
                                                    "tblMain)")
                                         .arg(QLatin1String(table), key)
                                         .toStdString());
        if (strays.step() != SQLITE_ROW)
            return failed();
        if (strays.integer(0) > 0)
            tell(QStringLiteral("the find index holds %1 %2 of rows the book does not have")
                     .arg(strays.integer(0))
                     .arg(QLatin1String(table == std::string_view("velmoBody") ? "bodies" : "notes")));
    }
    return found;
}

Result<bool> noteWriteBegins(sqlite::Database& db, const QString& key) {
    // While a build is under way its rows are noted, to be indexed as they stand
    // when it ends.
    const bool building = integerOf(db, "SELECT building FROM velmoFindState") == 1;
    if (!building && state(db, key) != State::Current)
        return false;
    // The counter moves on with this write: the program's own writes keep the index
    // as the open check expects it, but not past another program's write before it.
    if (!ownTablesWritten(db) || !db.exec("UPDATE velmoFindState SET writing = 1"))
        return Result<bool>::failure(db.lastError());
    return true;
}

bool noteWritten(sqlite::Database& db, const QString& key, qint64 row) {
    if (integerOf(db, "SELECT building FROM velmoFindState") == 1) {
        sqlite::Statement pending(db, "INSERT OR IGNORE INTO velmoFindPending (row) VALUES (?1)");
        return pending.bind(1, row) && pending.step() == SQLITE_DONE;
    }
    // FTS5 counts its texts anew only at the commit: the count kept beside it
    // moves on by the entry gained or lost.
    const auto had = [&] {
        sqlite::Statement s(db, "SELECT count(*) FROM velmoNote_docsize WHERE id = ?1");
        return s.bind(1, row) && s.step() == SQLITE_ROW ? std::optional<qint64>(s.integer(0)) : std::nullopt;
    };
    const auto before = had();
    if (!before || !indexNote(db, key, row))
        return false;
    const auto after = had();
    sqlite::Statement count(db, "UPDATE velmoFindState SET notes = notes + ?1");
    return after && count.bind(1, std::optional<qint64>(*after - *before)) && count.step() == SQLITE_DONE;
}

bool noteWritesEnd(sqlite::Database& db) {
    return db.exec("UPDATE velmoFindState SET writing = 0");
}

bool ownTablesWritten(sqlite::Database& db) {
    sqlite::Statement kept(db, "SELECT count(*) FROM sqlite_master WHERE name = 'velmoFindState'");
    if (kept.step() != SQLITE_ROW)
        return false;
    const bool indexed = kept.integer(0) != 0;
    // Reset now: a statement still running when it is finalized clears the error of
    // a failed write below, which the caller tells the reader.
    kept.reset();
    if (!indexed)
        return true;
    const auto recorded = integerOf(db, "SELECT changeCounter FROM velmoFindState");
    const auto counter = changeCounter(db);
    // Called again within the same transaction, the counter is recorded already.
    if (!recorded || !counter || *recorded != *counter)
        return true;
    sqlite::Statement record(db, "UPDATE velmoFindState SET changeCounter = ?1");
    return record.bind(1, counterAfterCommit(db)) && record.step() == SQLITE_DONE;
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
    if (node.kind == Criterion::Node::Kind::Text && node.field == Field::Roman) {
        if (integerOf(db, "SELECT romansArePlain FROM velmoFindState") != 1)
            return std::nullopt;
        Narrowing out;
        out.roman = node.foldedText;
        return out;
    }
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

std::optional<double> sampledShare(sqlite::Database& db, const Narrowing& narrowing, qint64 low, qint64 high) {
    // Sixteen runs of 32 keys: a share told within a few hundredths, for well under
    // a millisecond at any size (each run is a seek in the index's lists).
    constexpr qint64 kRuns = 16;
    constexpr qint64 kRunKeys = 32;
    if (high < low)
        return 0.0;
    std::string sql;
    for (const std::string* expression : {&narrowing.body, &narrowing.note}) {
        if (expression->empty())
            continue;
        const char* table = expression == &narrowing.body ? "velmoBody" : "velmoNote";
        if (!sql.empty())
            sql += " UNION ";
        sql += std::string("SELECT rowid FROM ") + table + " WHERE " + table + " MATCH " +
               (expression == &narrowing.body ? "?1" : "?2") + " AND rowid >= ?3 AND rowid <= ?4";
    }
    if (sql.empty())
        return 0.0;
    sqlite::Statement count(db, "SELECT count(*) FROM (" + sql + ")");
    if (!count.isValid())
        return std::nullopt;
    // The keys may span all of qint64: the distances are unsigned.
    const quint64 span = quint64(high) - quint64(low);
    const qint64 runs = span < quint64(kRuns * kRunKeys) ? 1 : kRuns;
    double keys = 0;
    qint64 given = 0;
    for (qint64 i = 0; i < runs; ++i) {
        const qint64 first = runs == 1 ? low : qint64(quint64(low) + span / quint64(runs) * quint64(i));
        const qint64 last = runs == 1 ? high : first + kRunKeys - 1;
        count.reset();
        if ((!narrowing.body.empty() && !count.bindText(1, narrowing.body)) ||
            (!narrowing.note.empty() && !count.bindText(2, narrowing.note)) || !count.bind(3, first) ||
            !count.bind(4, last) || count.step() != SQLITE_ROW)
            return std::nullopt;
        given += count.integer(0);
        keys += double(quint64(last) - quint64(first)) + 1;
    }
    return double(given) / keys;
}

} // namespace velmo::data::textindex
