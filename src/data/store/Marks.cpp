// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Marks.h"

#include "data/store/ReaderWork.h"
#include "data/store/ShownPath.h"
#include "data/store/Sqlite.h"

#include <QCryptographicHash>

#include <sqlite3.h>

namespace velmo::data {

namespace {

// Keeps the reader's coloured passages in the velmoMarks table and works out which span of a body
// each one covers. Reads run on the book's own connection and take a missing table to mean no
// marks. Writes hand writeOwnTables one callback that runs the statements and one that words a
// failure. A mark's key is its rowid: addPassageMark returns it, the reads fill it in and sort by
// it, and removePassageMarks deletes by it.
constexpr const char* kCreateMarks =
    "CREATE TABLE IF NOT EXISTS velmoMarks (sectionId INTEGER NOT NULL, start INTEGER NOT NULL, length INTEGER NOT "
    "NULL, colour TEXT NOT NULL, made TEXT, bodyHash TEXT)";
// Indexed by the value of MarkColour, so the order must follow the enum. The names are stored in
// books: were one renamed here, marks already saved under the old name would read back as yellow.
constexpr std::array<const char*, 5> kColourNames{"yellow", "green", "blue", "pink", "orange"};

// SQLite takes table names without regard to case, hence NOCASE. Asking first lets the reads tell
// a book without marks from a read that failed.
bool hasMarksTable(sqlite::Database& db) {
    sqlite::Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'velmoMarks' COLLATE NOCASE");
    return s.step() == SQLITE_ROW;
}

QString readFailure(const Book& book, const QString& reason) {
    return QStringLiteral("The marks of the book %1 cannot be read: %2.").arg(shownPath(book.path()), reason);
}

QString writeFailure(const Book& book, const QString& reason) {
    return QStringLiteral("Your marks could not be saved in the book %1: %2.").arg(shownPath(book.path()), reason);
}

// Reads the rows of s (key, section ID, start, length, colour, made, hash) into marks.
bool readMarks(sqlite::Statement& s, std::vector<PassageMark>& marks) {
    int rc;
    // The loop ends on the last row or on an error, and only the return value tells which; rows
    // read before an error stay in marks.
    while ((rc = s.step()) == SQLITE_ROW) {
        PassageMark m;
        m.key = s.integer(0);
        m.id = s.integer(1);
        m.start = int(s.integer(2));
        m.length = int(s.integer(3));
        // A colour name not known here costs the mark its colour, not its place in the list.
        m.colour = markColourNamed(s.text(4)).value_or(MarkColour::Yellow);
        m.made = QDateTime::fromString(s.text(5), Qt::ISODate).toUTC();
        m.hash = s.text(6);
        marks.push_back(std::move(m));
    }
    return rc == SQLITE_DONE;
}

// readMarks takes the columns by number, so their order here must match it. The callers add their
// own WHERE and ORDER BY.
constexpr const char* kSelect = "SELECT rowid, sectionId, start, length, colour, made, bodyHash FROM velmoMarks";

} // namespace

QString markColourName(MarkColour colour) {
    return QLatin1String(kColourNames[std::size_t(colour)]);
}

std::optional<MarkColour> markColourNamed(const QString& name) {
    for (MarkColour colour : kMarkColours) {
        if (name.compare(markColourName(colour), Qt::CaseInsensitive) == 0)
            return colour;
    }
    return std::nullopt;
}

// The first 16 hex digits (64 bits) of the SHA-1 of the UTF-8 text. The result is stored with each
// mark, so another way of hashing would make the marks already saved cover their whole sections.
QString bodyHash(const QString& body) {
    return QString::fromLatin1(QCryptographicHash::hash(body.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

std::pair<int, int> markSpan(const PassageMark& mark, const QString& body) {
    const int size = int(body.size());
    // The range is checked even when the hash matches, as the numbers come from the file. In a
    // body of 100 characters, start 10 and length 5 give {10, 15}, while start 90 and length 20
    // would end at 110 and so give {0, 100}.
    if (mark.hash != bodyHash(body) || mark.start < 0 || mark.length <= 0 || mark.start + mark.length > size)
        return {0, size};
    return {mark.start, mark.start + mark.length};
}

Result<std::vector<PassageMark>> passageMarks(const Book& book) {
    using R = Result<std::vector<PassageMark>>;
    std::vector<PassageMark> marks;
    sqlite::Database& db = book.database();
    if (!hasMarksTable(db))
        return marks;
    sqlite::Statement s(db, std::string(kSelect) + " ORDER BY rowid");
    if (!s.isValid() || !readMarks(s, marks))
        return R::failure(readFailure(book, db.lastError()));
    return marks;
}

Result<std::vector<PassageMark>> passageMarksOf(const Book& book, const QList<qint64>& ids) {
    using R = Result<std::vector<PassageMark>>;
    std::vector<PassageMark> marks;
    sqlite::Database& db = book.database();
    // No IDs means no marks, not the marks of every section.
    if (ids.isEmpty() || !hasMarksTable(db))
        return marks;
    QStringList numbers;
    for (qint64 id : ids)
        numbers << QString::number(id);
    // The IDs are integers, so the list holds only digits, minus signs and commas: 3 and 7 give IN
    // (3,7). An ID given twice does not bring its marks twice.
    sqlite::Statement s(db, QStringLiteral("%1 WHERE sectionId IN (%2) ORDER BY rowid")
                                .arg(QLatin1String(kSelect), numbers.join(u','))
                                .toStdString());
    if (!s.isValid() || !readMarks(s, marks))
        return R::failure(readFailure(book, db.lastError()));
    return marks;
}

Result<qint64> addPassageMark(Book& book, const PassageMark& mark) {
    using R = Result<qint64>;
    if (book.isReadOnly())
        return R::failure(QStringLiteral("The book %1 cannot be written, so no mark can be made in it. Its marks "
                                         "are shown as before.")
                              .arg(shownPath(book.path())));
    sqlite::Database& db = book.database();
    const auto failure = [&](const QString& reason) { return writeFailure(book, reason); };
    qint64 key = 0;
    const Status added = writeOwnTables(
        book,
        [&]() -> Status {
            // The table is made with the first mark, so reading alone adds nothing to a book.
            if (!db.exec(kCreateMarks))
                return Status::failure(failure(db.lastError()));
            sqlite::Statement s(db, "INSERT INTO velmoMarks (sectionId, start, length, colour, made, bodyHash) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            // ISODate keeps whole seconds: a time with milliseconds reads back without them, and
            // the mark then compares unequal to the one passed in.
            const QString made = mark.made.isValid() ? mark.made.toUTC().toString(Qt::ISODate) : QString();
            if (!s.isValid() || !s.bind(1, mark.id) || !s.bind(2, qint64(mark.start)) ||
                !s.bind(3, qint64(mark.length)) || !s.bind(4, std::optional<QString>(markColourName(mark.colour))) ||
                !s.bind(5, std::optional<QString>(made)) || !s.bind(6, std::optional<QString>(mark.hash)) ||
                s.step() != SQLITE_DONE)
                return Status::failure(failure(db.lastError()));
            // SQLite keeps this number per connection, and a later insert replaces it, so it is
            // taken straight after the step. The key field of the mark passed in plays no part.
            key = qint64(sqlite3_last_insert_rowid(db.handle()));
            return {};
        },
        failure);
    // The key is handed out only when the whole write succeeded, not merely the insert.
    if (!added)
        return R::failure(added.error());
    return key;
}

Status removePassageMarks(Book& book, const std::vector<qint64>& keys) {
    // Asked before the read-only check, so removing nothing succeeds on any book.
    if (keys.empty())
        return {};
    if (book.isReadOnly())
        return Status::failure(QStringLiteral("The book %1 cannot be written, so its marks cannot be removed.")
                                   .arg(shownPath(book.path())));
    sqlite::Database& db = book.database();
    const auto failure = [&](const QString& reason) { return writeFailure(book, reason); };
    return writeOwnTables(
        book,
        [&]() -> Status {
            sqlite::Statement s(db, "DELETE FROM velmoMarks WHERE rowid = ?1");
            if (!s.isValid())
                return Status::failure(failure(db.lastError()));
            for (qint64 key : keys) {
                // A key without a row deletes nothing and still ends in SQLITE_DONE, so a mark
                // already gone is no failure.
                if (!s.bind(1, key) || s.step() != SQLITE_DONE)
                    return Status::failure(failure(db.lastError()));
                // SQLite refuses to bind to a statement that has been stepped and not reset, so
                // the next key depends on this.
                s.reset();
            }
            return {};
        },
        failure);
}

} // namespace velmo::data
