// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/ReaderWork.h"

#include "data/finding/TextIndex.h"
#include "data/interchange/Tsv.h"
#include "data/store/ShownPath.h"
#include "data/store/Sqlite.h"

#include <QDir>

#include <climits>
#include <functional>

#include <sqlite3.h>

namespace velmo::data {

namespace {

// Stores the reader's own work beside the book's text and carries it to and from a work file.
// Bookmarks and the dates of note changes have tables of their own in the book's database, created
// on the first write; writes to the bookmarks pass through bookmarkWrite and writeOwnTables, which
// make them whole or undo them. readReaderWork gathers notes, bookmarks and marks, writeWorkFile
// turns them into text, and parseWorkFile splits such text at its mark lines and gives each part
// to its own parser. Writer and parsers share these mark and header lines.
const QByteArray kBookmarksMark = "[bookmarks]";
const QByteArray kBookmarksHeader = "name\tID\tpage\troman\tmade";
const QByteArray kMarksMark = "[marks]";
const QByteArray kMarksHeader = "ID\tstart\tlength\tcolour\tmade\thash";
// The table declares no key of its own: SQLite's rowid is what NamedBookmark::key holds and what
// renaming and removing go by.
constexpr const char* kCreateBookmarks =
    "CREATE TABLE IF NOT EXISTS velmoBookmarks (name TEXT NOT NULL, sectionId INTEGER, page INTEGER, roman TEXT, "
    "made TEXT)";
// With rowKey as primary key there is one date for each row of the book. sectionId keeps the ID
// the row had then, so that noteDates can tell whether it is still the same section.
constexpr const char* kCreateNoteDates =
    "CREATE TABLE IF NOT EXISTS velmoNoteDates (rowKey INTEGER PRIMARY KEY, sectionId INTEGER, changed TEXT)";

// Moments are stored in UTC to the second, as "2026-12-25T09:30:00Z", so that they mean the same
// in every time zone. An invalid moment gives an empty text, which fromStamp turns back into an
// invalid one.
QString stamp(const QDateTime& moment) {
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODate) : QString();
}

// A text without a zone is taken as local time, as Qt reads it, and then converted to UTC.
QDateTime fromStamp(const QString& text) {
    QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? moment.toUTC() : QDateTime();
}

// Lets the readers ask first, since selecting from a missing table is an error in SQLite. Case is
// ignored because SQLite ignores it in table names.
bool hasTable(sqlite::Database& db, const char* name) {
    sqlite::Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    s.bind(1, std::optional<QString>(QLatin1String(name)));
    const bool found = s.step() == SQLITE_ROW;
    // Ends the query, so that it does not stay open on the connection once its one row has been
    // looked at.
    s.reset();
    return found;
}

// An SQLite column can hold values of another type than the declared one. Text or a fraction in a
// number column counts as missing here instead of being turned into some number.
std::optional<qint64> integerOrNone(const sqlite::Statement& s, int column) {
    return s.type(column) == SQLITE_INTEGER ? std::optional<qint64>(s.integer(column)) : std::nullopt;
}

// The common path of adding, renaming and removing a bookmark: bind fills in the values of sqlText
// and returns false when that fails. The statement must be one that gives no rows, since only
// SQLITE_DONE counts as success.
Status bookmarkWrite(Book& book, const char* sqlText, const std::function<bool(sqlite::Statement&)>& bind) {
    const auto failure = [&](const QString& reason) {
        return QStringLiteral("Your bookmarks could not be saved in the book %1: %2.")
            .arg(shownPath(book.path()), reason);
    };
    // Tested before a transaction is begun, so that the reader gets a plain reason instead of the
    // database's own message.
    if (book.isReadOnly())
        return Status::failure(failure(QStringLiteral("the book cannot be written")));
    sqlite::Database& db = book.database();
    return writeOwnTables(
        book,
        [&]() -> Status {
            // The table is created inside the transaction, so a failed write takes a newly created
            // table back with it. It must come before the statement below, which cannot be
            // prepared while its table is missing.
            if (!db.exec(kCreateBookmarks))
                return Status::failure(failure(db.lastError()));
            sqlite::Statement s(db, sqlText);
            // An UPDATE or DELETE that matches no row also ends in SQLITE_DONE, so renaming or
            // removing a bookmark that is gone succeeds and changes nothing.
            if (!s.isValid() || !bind(s) || s.step() != SQLITE_DONE)
                return Status::failure(failure(db.lastError()));
            return {};
        },
        failure);
}

} // namespace

// Runs write so that all its changes stay or none do, whether or not the caller has a transaction
// open. Calls may be nested, as when addAllOrNone adds several bookmarks. write reports its own
// errors in full, and failure only words those of the transaction around it.
Status writeOwnTables(Book& book, const std::function<Status()>& write,
                      const std::function<QString(const QString& reason)>& failure) {
    sqlite::Database& db = book.database();
    // SQLite is in autocommit mode only while no transaction is open. It does not allow a BEGIN
    // inside a transaction, so in that case a savepoint takes its place.
    const bool own = sqlite3_get_autocommit(db.handle()) != 0;
    // IMMEDIATE takes the write lock at once, so a book that is locked elsewhere is noticed here
    // and not halfway through the write.
    if (!db.exec(own ? "BEGIN IMMEDIATE" : "SAVEPOINT velmoOwnTables"))
        return Status::failure(failure(db.lastError()));
    const auto undo = [&] {
        if (own) {
            db.exec("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint standing; RELEASE then
            // removes it. The caller's transaction stays open with what it had done before.
            db.exec("ROLLBACK TO velmoOwnTables");
            db.exec("RELEASE velmoOwnTables");
        }
    };
    // The counter is recorded before the write, while the file's header still holds the one it had.
    if (!textindex::ownTablesWritten(db)) {
        // The reason is fetched before undo, which runs further statements on the same connection.
        // The failed commit below is treated the same way.
        const QString reason = db.lastError();
        undo();
        return Status::failure(failure(reason));
    }
    if (const Status written = write(); !written) {
        undo();
        return written;
    }
    // COMMIT makes the changes lasting. RELEASE only hands them to the caller's transaction, and
    // they are still lost if that one is rolled back.
    if (!db.exec(own ? "COMMIT" : "RELEASE velmoOwnTables")) {
        const QString reason = db.lastError();
        undo();
        return Status::failure(failure(reason));
    }
    return {};
}

Result<std::vector<NamedBookmark>> namedBookmarks(const Book& book) {
    using R = Result<std::vector<NamedBookmark>>;
    std::vector<NamedBookmark> all;
    sqlite::Database& db = book.database();
    // A book in which no bookmark was ever saved has no such table. That is an empty list and no
    // error, and reading does not create the table.
    if (!hasTable(db, "velmoBookmarks"))
        return all;
    sqlite::Statement s(db, "SELECT rowid, name, sectionId, page, roman, made FROM velmoBookmarks ORDER BY rowid");
    if (!s.isValid())
        return R::failure(QStringLiteral("The bookmarks of the book %1 cannot be read: %2.")
                              .arg(shownPath(book.path()), db.lastError()));
    int rc;
    // The loop ends at the last row as well as at an error, so rc is kept and looked at
    // afterwards; a list that broke off is not returned as the whole.
    while ((rc = s.step()) == SQLITE_ROW) {
        NamedBookmark b;
        b.key = s.integer(0);
        b.name = s.text(1);
        b.id = integerOrNone(s, 2);
        b.page = integerOrNone(s, 3);
        // Keeps a missing label apart from an empty one.
        if (!s.isNull(4))
            b.roman = s.text(4);
        // A date that cannot be read leaves made invalid, and the bookmark is still listed.
        b.made = fromStamp(s.text(5));
        all.push_back(std::move(b));
    }
    if (rc != SQLITE_DONE)
        return R::failure(QStringLiteral("The bookmarks of the book %1 cannot be read: %2.")
                              .arg(shownPath(book.path()), db.lastError()));
    return all;
}

Result<qint64> addNamedBookmark(Book& book, const NamedBookmark& bookmark) {
    const Status added = bookmarkWrite(
        book, "INSERT INTO velmoBookmarks (name, sectionId, page, roman, made) VALUES (?1, ?2, ?3, ?4, ?5)",
        [&](sqlite::Statement& s) {
            return s.bind(1, std::optional<QString>(bookmark.name)) && s.bind(2, bookmark.id) &&
                   s.bind(3, bookmark.page) && s.bind(4, bookmark.roman) &&
                   s.bind(5, std::optional<QString>(stamp(bookmark.made)));
        });
    if (!added)
        return Result<qint64>::failure(added.error());
    // SQLite keeps this number for the connection, so it must be fetched before anything else is
    // inserted there. It is the rowid of the new bookmark, the key the other calls take.
    return qint64(sqlite3_last_insert_rowid(book.database().handle()));
}

// key is the rowid found in NamedBookmark::key. Names need not differ: nothing here or in the
// table refuses one that is taken.
Status renameNamedBookmark(Book& book, qint64 key, const QString& name) {
    return bookmarkWrite(book, "UPDATE velmoBookmarks SET name = ?1 WHERE rowid = ?2", [&](sqlite::Statement& s) {
        return s.bind(1, std::optional<QString>(name)) && s.bind(2, key);
    });
}

Status removeNamedBookmark(Book& book, qint64 key) {
    return bookmarkWrite(book, "DELETE FROM velmoBookmarks WHERE rowid = ?1",
                         [&](sqlite::Statement& s) { return s.bind(1, key); });
}

Result<QHash<Book::Key, QDateTime>> noteDates(const Book& book) {
    using R = Result<QHash<Book::Key, QDateTime>>;
    QHash<Book::Key, QDateTime> dates;
    sqlite::Database& db = book.database();
    // Dates are recorded by the row key of tblMain, so for a book read from another source the
    // keys would say nothing. No table yet means no dates.
    if (book.source() != QLatin1String("tblMain") || !hasTable(db, "velmoNoteDates"))
        return dates;
    // A date counts only while its row still has the ID it had when the date was recorded. If row
    // 7 had ID 12 then and has ID 30 now, the date is left out. IS, unlike =, also matches when
    // both IDs are NULL. The key column's name is put into the text because SQL cannot bind a
    // column name.
    sqlite::Statement s(db, QStringLiteral("SELECT d.rowKey, d.changed FROM velmoNoteDates d JOIN tblMain t ON t.%1 = "
                                           "d.rowKey WHERE t.ID IS d.sectionId")
                                .arg(book.keyName())
                                .toStdString());
    if (!s.isValid())
        return R::failure(QStringLiteral("When your notes changed cannot be read from the book %1: %2.")
                              .arg(shownPath(book.path()), db.lastError()));
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        // A date that cannot be read is passed over, so each moment in the result is valid.
        if (const QDateTime changed = fromStamp(s.text(1)); changed.isValid())
            dates.insert(s.integer(0), changed);
    }
    if (rc != SQLITE_DONE)
        return R::failure(QStringLiteral("When your notes changed cannot be read from the book %1: %2.")
                              .arg(shownPath(book.path()), db.lastError()));
    return dates;
}

// Returns nothing: a date that cannot be recorded is simply left out and the caller is not told.
// It opens no transaction, so the date belongs to whichever one the caller has open.
void recordNoteDate(sqlite::Database& db, const QString& keyName, Book::Key key) {
    if (!db.exec(kCreateNoteDates))
        return;
    // The row is copied from tblMain and not built from values, so the ID stored is the one the
    // section has at this moment, and a key without a row inserts nothing. REPLACE lets a later
    // change take the place of the earlier date.
    sqlite::Statement s(db, QStringLiteral("INSERT OR REPLACE INTO velmoNoteDates (rowKey, sectionId, changed) "
                                           "SELECT %1, ID, ?2 FROM tblMain WHERE %1 = ?1")
                                .arg(keyName)
                                .toStdString());
    if (s.isValid() && s.bind(1, key) && s.bind(2, std::optional<QString>(stamp(QDateTime::currentDateTimeUtc()))))
        s.step();
}

// One part that cannot be read fails the whole, so that a copy made from the result does not lack
// notes, bookmarks or marks without anyone noticing.
Result<ReaderWork> readReaderWork(const Book& book) {
    using R = Result<ReaderWork>;
    auto notes = notedSections(book);
    if (!notes)
        return R::failure(notes.error());
    auto bookmarks = namedBookmarks(book);
    if (!bookmarks)
        return R::failure(bookmarks.error());
    auto marks = passageMarks(book);
    if (!marks)
        return R::failure(marks.error());
    return ReaderWork{std::move(*notes), std::move(*bookmarks), std::move(*marks)};
}

// Parts without entries are left out with their mark lines, so work that consists of notes alone
// gives the same bytes as writeNotesFile.
QByteArray writeWorkFile(const ReaderWork& work) {
    QByteArray out = writeNotesFile(work.notes);
    if (!work.bookmarks.empty()) {
        out += kBookmarksMark + '\n' + kBookmarksHeader + '\n';
        for (const NamedBookmark& b : work.bookmarks) {
            // The fields follow the order of kBookmarksHeader, which parseBookmarks reads by
            // position.
            appendTsvField(std::optional<QString>(b.name), out);
            out += '\t';
            appendTsvField(b.id, out);
            out += '\t';
            appendTsvField(b.page, out);
            out += '\t';
            appendTsvField(b.roman, out);
            out += '\t';
            // An invalid date is written as a missing field and not as an empty stamp, which
            // parseBookmarks would refuse as no date.
            appendTsvField(b.made.isValid() ? std::optional<QString>(stamp(b.made)) : std::nullopt, out);
            out += '\n';
        }
    }
    if (!work.marks.empty()) {
        out += kMarksMark + '\n' + kMarksHeader + '\n';
        for (const PassageMark& m : work.marks) {
            appendTsvField(std::optional<qint64>(m.id), out);
            out += '\t';
            appendTsvField(std::optional<qint64>(m.start), out);
            out += '\t';
            appendTsvField(std::optional<qint64>(m.length), out);
            out += '\t';
            // The colour goes out by name, which parseMarks turns back with markColourNamed, so
            // the file does not depend on how the colours are numbered.
            appendTsvField(std::optional<QString>(markColourName(m.colour)), out);
            out += '\t';
            appendTsvField(m.made.isValid() ? std::optional<QString>(stamp(m.made)) : std::nullopt, out);
            out += '\t';
            appendTsvField(std::optional<QString>(m.hash), out);
            out += '\n';
        }
    }
    return out;
}

namespace {

// One part of a notes file after the notes: the lines after its mark line, the
// first of them its header; firstLine is the number of that header line.
struct FilePart {
    QList<QByteArray> lines;
    int firstLine = 0;
};

using Failure = std::function<Status(int line, const QString& what)>;

// Appends to out as it reads and stops at the first bad line. What was added by then is of no use,
// and parseWorkFile drops it with the failure.
Status parseBookmarks(const FilePart& part, const Failure& failure, std::vector<FiledBookmark>& out) {
    const QString header = QStringLiteral("the bookmarks begin with the header line name, ID, page, roman and made, "
                                          "separated by tabs");
    // A mark line with nothing after it fails here too, with the number of the line where the
    // header should have stood.
    if (part.lines.isEmpty() || part.lines.front().compare(kBookmarksHeader, Qt::CaseInsensitive) != 0)
        return failure(part.firstLine, header);
    for (qsizetype i = 1; i < part.lines.size(); ++i) {
        const int lineNumber = part.firstLine + int(i);
        // An empty line splits into one empty field and is refused, so the part may have no blank
        // lines between its entries.
        const QList<QByteArray> fields = part.lines[i].split('\t');
        if (fields.size() != 5)
            return failure(lineNumber, QStringLiteral("%1 field%2 where a bookmark has five")
                                           .arg(fields.size())
                                           .arg(fields.size() == 1 ? "" : "s"));
        FiledBookmark filed{lineNumber, {}};
        NamedBookmark& b = filed.bookmark;
        std::optional<QString> name;
        std::optional<QString> made;
        Status read = takeTsvField(readTsvText(fields[0], QLatin1String("name")), name);
        if (read)
            read = takeTsvField(readTsvNumber(fields[1], Field::ID), b.id);
        if (read)
            read = takeTsvField(readTsvNumber(fields[2], Field::Page), b.page);
        if (read)
            read = takeTsvField(readTsvText(fields[3], Field::Roman), b.roman);
        if (read)
            read = takeTsvField(readTsvText(fields[4], QLatin1String("made")), made);
        if (!read)
            return failure(lineNumber, read.error());
        // A missing name is accepted and becomes an empty one, since the name is not optional in a
        // bookmark.
        b.name = name.value_or(QString());
        // A missing date is allowed and leaves made invalid; a date that is there but cannot be
        // read fails the file. The message shows at most 40 characters of it.
        if (made) {
            b.made = fromStamp(*made);
            if (!b.made.isValid())
                return failure(lineNumber, QStringLiteral("the made \"%1\" is no date and time like "
                                                          "2026-12-25T09:30:00Z")
                                               .arg(made->left(40)));
        }
        out.push_back(std::move(filed));
    }
    return {};
}

// Built like parseBookmarks, but stricter: ID, start and length must be there, because a mark
// without them has no place in a text.
Status parseMarks(const FilePart& part, const Failure& failure, std::vector<FiledMark>& out) {
    if (part.lines.isEmpty() || part.lines.front().compare(kMarksHeader, Qt::CaseInsensitive) != 0)
        return failure(part.firstLine, QStringLiteral("the marks begin with the header line ID, start, length, "
                                                      "colour, made and hash, separated by tabs"));
    for (qsizetype i = 1; i < part.lines.size(); ++i) {
        const int lineNumber = part.firstLine + int(i);
        const QList<QByteArray> fields = part.lines[i].split('\t');
        if (fields.size() != 6)
            return failure(lineNumber, QStringLiteral("%1 field%2 where a mark has six")
                                           .arg(fields.size())
                                           .arg(fields.size() == 1 ? "" : "s"));
        FiledMark filed{lineNumber, {}};
        PassageMark& m = filed.mark;
        std::optional<qint64> id, start, length;
        std::optional<QString> colour, made, hash;
        Status read = takeTsvField(readTsvNumber(fields[0], Field::ID), id);
        if (read)
            read = takeTsvField(readTsvNumber(fields[1], QLatin1String("start")), start);
        if (read)
            read = takeTsvField(readTsvNumber(fields[2], QLatin1String("length")), length);
        if (read)
            read = takeTsvField(readTsvText(fields[3], QLatin1String("colour")), colour);
        if (read)
            read = takeTsvField(readTsvText(fields[4], QLatin1String("made")), made);
        if (read)
            read = takeTsvField(readTsvText(fields[5], QLatin1String("hash")), hash);
        if (!read)
            return failure(lineNumber, read.error());
        // The numbers are read as 64 bits wide but kept as int, so the end of the mark is held to
        // INT_MAX as well: start 2147483640 with length 7 is accepted, with length 8 refused. The
        // optionals are tested first, before their values are used.
        if (!id || !start || !length || *start < 0 || *length <= 0 || *start + *length > INT_MAX)
            return failure(lineNumber, QStringLiteral("a mark needs an ID, a start of 0 or more and a length of 1 "
                                                      "or more"));
        // The name must be one that markColourNamed knows; a missing colour is looked up as an
        // empty name.
        const auto named = markColourNamed(colour.value_or(QString()));
        if (!named)
            return failure(lineNumber, QStringLiteral("the colour \"%1\" is none of yellow, green, blue, pink and "
                                                      "orange")
                                           .arg(colour.value_or(QString()).left(40)));
        m.id = *id;
        m.start = int(*start);
        m.length = int(*length);
        m.colour = *named;
        // A missing hash becomes an empty one and does not fail the line.
        m.hash = hash.value_or(QString());
        if (made) {
            m.made = fromStamp(*made);
            if (!m.made.isValid())
                return failure(lineNumber, QStringLiteral("the made \"%1\" is no date and time like "
                                                          "2026-12-25T09:30:00Z")
                                               .arg(made->left(40)));
        }
        out.push_back(std::move(filed));
    }
    return {};
}

} // namespace

// One pass over the lines finds where the notes end and collects the lines of the other parts;
// only then are the parts parsed, notes first. A plain notes file has no mark lines and passes as
// one without bookmarks and marks.
Result<WorkFile> parseWorkFile(const QByteArray& bytes, const QString& sourceName) {
    using R = Result<WorkFile>;
    // The notes come first, as a notes file of their own; the bookmarks and the
    // marks follow their mark lines, each part at most once.
    qsizetype notesEnd = -1;
    std::optional<FilePart> bookmarks, marks;
    // Points at the part that is being filled, or at nothing while the lines still belong to the
    // notes. It stays valid because each optional is set only once, a second mark line being
    // refused.
    FilePart* part = nullptr;
    int lineNumber = 1;
    const auto failure = [&](int line, const QString& what) {
        return Status::failure(QStringLiteral("%1, line %2: %3.").arg(sourceName).arg(line).arg(what));
    };
    // Lines are counted over the whole file, so the numbers in messages hold for every part.
    for (qsizetype at = 0; at < bytes.size(); ++lineNumber) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.sliced(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        // The whole line must match, case included. A line of notes cannot be mistaken for a mark
        // line, since it has tabs between its four fields.
        const bool bookmarkLine = line == kBookmarksMark;
        if (bookmarkLine || line == kMarksMark) {
            std::optional<FilePart>& which = bookmarkLine ? bookmarks : marks;
            if (which)
                return R::failure(
                    failure(lineNumber,
                            QStringLiteral("the line %1 comes a second time").arg(QString::fromLatin1(line)))
                        .error());
            // Only the first mark line ends the notes, whichever kind it is, so bookmarks and
            // marks may come in either order.
            if (notesEnd < 0)
                notesEnd = at;
            which = FilePart{{}, lineNumber + 1};
            part = &*which;
        } else if (part) {
            // Lines before the first mark line are not collected, as parseNotesFile reads them
            // from the bytes itself.
            part->lines.append(line);
        }
        at = end + 1;
    }
    // The notes begin at the first byte, so the line numbers of parseNotesFile are those of the
    // file. A file that opens with a mark line leaves it no bytes, and it fails for the missing
    // notes header.
    auto notes = parseNotesFile(notesEnd < 0 ? bytes : bytes.first(notesEnd), sourceName);
    if (!notes)
        return R::failure(notes.error());
    WorkFile file{std::move(*notes), {}, {}};
    if (bookmarks) {
        if (const Status read = parseBookmarks(*bookmarks, failure, file.bookmarks); !read)
            return R::failure(read.error());
    }
    if (marks) {
        if (const Status read = parseMarks(*marks, failure, file.marks); !read)
            return R::failure(read.error());
    }
    return file;
}

// Takes its bytes from notesFileBytes, so a book given in place of a notes file is refused here
// with the same message as in readNotesFile.
Result<WorkFile> readWorkFile(const QString& path) {
    const auto bytes = notesFileBytes(path);
    if (!bytes)
        return Result<WorkFile>::failure(bytes.error());
    return parseWorkFile(*bytes, QDir::toNativeSeparators(path));
}

} // namespace velmo::data
