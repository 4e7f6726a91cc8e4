#include "data/Book.h"

#include "data/FindIndex.h"
#include "data/JetBook.h"
#include "data/JetLike.h"
#include "data/ShownPath.h"
#include "data/Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>

namespace velmo::data {

namespace {

// A number column as stored. Books made elsewhere may hold "12" as text or 12.0 as
// a real; both read as 12. Anything else is no number.
std::optional<qint64> readNumber(const sqlite::Statement& row, int column) {
    switch (row.type(column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return row.integer(column);
    case SQLITE_FLOAT: {
        // Only a real within qint64's range may be converted: 1e300 is no ID.
        constexpr double kBound = 9223372036854775808.0; // 2^63
        const double value = row.real(column);
        if (!(value >= -kBound && value < kBound) || value != std::trunc(value))
            return std::nullopt;
        return qint64(value);
    }
    default: {
        bool ok = false;
        const qint64 value = row.text(column).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    }
}

// A text column as stored, and its folded copy for the finds, made from the
// same bytes while they are at hand.
std::optional<QString> readText(const sqlite::Statement& row, int column, FindIndex::Column& folded) {
    folded.starts.push_back(folded.text.size());
    const bool isNull = row.isNull(column);
    folded.isNull.push_back(isNull ? 1 : 0);
    std::optional<QString> text;
    if (!isNull) {
        const std::string_view bytes = row.utf8(column);
        text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        foldForLike(bytes, *text, folded.text);
    }
    folded.text.push_back('\0');
    return text;
}

// Why a write failed, in the reader's words where SQLite's would puzzle.
QString writeFailure(const QString& path, const sqlite::Database& db) {
    // SQLite refuses to write a file that is no longer the one at the book's path.
    if (db.lastExtendedErrorCode() == SQLITE_READONLY_DBMOVED) {
        return QFileInfo::exists(path)
                   ? QStringLiteral("the book file was replaced by another program; start the program again to "
                                    "read the book as it is now")
                   : QStringLiteral("the book file was moved away or deleted by another program");
    }
    switch (db.lastErrorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program is using the book");
    case SQLITE_READONLY:
        return QStringLiteral("the file is read-only");
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_IOERR:
        return QStringLiteral("the disk could not be written (%1)").arg(db.lastError());
    default:
        return db.lastError();
    }
}

// Why the book could not be read, in the reader's words where SQLite's would puzzle.
// whyReadOnly says why the book was opened for reading only, if it was.
QString readFailure(const QString& path, const sqlite::Database& db, const QString& whyReadOnly = {}) {
    // A writer ended in the middle of a write and left its journal; only a connection
    // that may write can undo that write.
    if (db.lastExtendedErrorCode() == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral("The book %1 cannot be read: a program that was writing to it ended before it had "
                              "finished, and that interrupted write must be finished first. Open the book once "
                              "where the book file and its folder can be written, and it is put right by itself; "
                              "here %2.")
            .arg(shownPath(path), whyReadOnly.isEmpty() ? QStringLiteral("it cannot be written") : whyReadOnly);
    switch (db.lastErrorCode()) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("The book %1 is damaged: part of the file is missing or overwritten, so it cannot be "
                              "read (%2).")
            .arg(shownPath(path), db.lastError());
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The book %1 cannot be read now: another program is using it. Close that program "
                              "and try again.")
            .arg(shownPath(path));
    case SQLITE_IOERR:
        return QStringLiteral("The book %1 cannot be read: the disk could not be read (%2).")
            .arg(shownPath(path), db.lastError());
    default:
        return QStringLiteral("The book %1 cannot be read as a book database: %2.")
            .arg(shownPath(path), db.lastError());
    }
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

struct Book::Impl {
    QString path;
    bool readOnly = true;
    QString readOnlyReason;
    std::vector<Section> rows;
    std::vector<UnreadNumber> unreadNumbers;
    std::vector<qint64> rowids; // empty when the table has none
    QString rowidName;          // rowid, _rowid_ or oid: the one no column of tblMain takes
    sqlite::Database db;        // open for writing notes, unless read-only
    std::unique_ptr<FindIndex> index;
    std::array<std::unique_ptr<FindIndex::Column>, 3> folded; // until the index takes them
};

Book::Book(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Book::~Book() = default;

Result<std::shared_ptr<Book>> Book::open(const QString& path) {
    using R = Result<std::shared_ptr<Book>>;
    if (path.isEmpty())
        return R::failure(QStringLiteral("No book file was given."));
    const QFileInfo info(path);
    if (!info.exists())
        return R::failure(QStringLiteral("The book %1 does not exist.").arg(shownPath(path)));
    if (info.isDir())
        return R::failure(QStringLiteral("The book %1 is a folder, not a file.").arg(shownPath(path)));

    // Look at the file's first bytes before SQLite sees it: SQLite would take an
    // empty file for a new database.
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return R::failure(
                QStringLiteral("The book %1 cannot be read: %2.").arg(shownPath(path), file.errorString()));
        const QByteArray head = file.read(16);
        if (head.isEmpty())
            return R::failure(QStringLiteral("The book %1 is empty: it holds no sections.").arg(shownPath(path)));
        if (head != QByteArray("SQLite format 3\0", 16)) {
            file.close();
            if (isJetFile(path))
                return R::failure(QStringLiteral("The book %1 is an Access database, which is read only through "
                                                 "velmo-book import; import it into a book first.")
                                      .arg(shownPath(path)));
            return R::failure(
                QStringLiteral("The book %1 is not a book database (it is not an SQLite file).").arg(shownPath(path)));
        }
    }

    auto impl = std::make_unique<Impl>();
    impl->path = path;

    // A book that may be written is read through a connection that may write: a
    // writer that ended in the middle of a write leaves a journal, and only such a
    // connection rolls it back (and must, before any row can be read).
    const QFileInfo folder(info.absolutePath());
    if (!info.isWritable() ||
        !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther))) {
        // A file marked read-only is taken as the reader's wish, even by a user who could write it.
        impl->readOnlyReason = QStringLiteral("the file is read-only");
    } else if (!folder.isWritable()) {
        impl->readOnlyReason = QStringLiteral("its folder is read-only");
    }
    sqlite::Database& db = impl->db;
    if (impl->readOnlyReason.isEmpty() && !db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX))
        impl->readOnlyReason = db.lastError();
    if (!impl->readOnlyReason.isEmpty() && !db.open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX))
        return R::failure(readFailure(path, db, impl->readOnlyReason));
    {
        const auto failure = [&] { return R::failure(readFailure(path, db, impl->readOnlyReason)); };
        // Reading the book through a memory map spares a system call per page.
        db.exec("PRAGMA mmap_size=1073741824");

        sqlite::Statement columns(db, "PRAGMA table_info(tblMain)");
        if (!columns.isValid())
            return failure();
        std::array<bool, 5> present{};
        bool anyColumn = false;
        // SQLite's three names for a row's key each mean a column instead once a
        // column takes that name; a column named rowid would otherwise order the
        // book and address its notes.
        QStringList rowidNames{QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")};
        int rc;
        while ((rc = columns.step()) == SQLITE_ROW) {
            anyColumn = true;
            const QString name = columns.text(1);
            if (const auto field = fieldNamed(name))
                present[std::size_t(*field)] = true;
            rowidNames.removeIf([&](const QString& key) { return key.compare(name, Qt::CaseInsensitive) == 0; });
        }
        if (rc != SQLITE_DONE)
            return failure();
        if (!anyColumn)
            return R::failure(
                QStringLiteral("The book %1 has no table named tblMain, so it holds no book.").arg(shownPath(path)));
        QStringList missing;
        for (const Field field : {Field::ID, Field::Page, Field::Roman, Field::Body, Field::Note}) {
            if (!present[std::size_t(field)])
                missing << fieldName(field);
        }
        if (!missing.isEmpty())
            return R::failure(QStringLiteral("The table tblMain in the book %1 lacks the column%2 %3.")
                                  .arg(shownPath(path), missing.size() > 1 ? QStringLiteral("s") : QString(),
                                       missing.join(QStringLiteral(", "))));
        if (rowidNames.isEmpty())
            return R::failure(QStringLiteral("The table tblMain in the book %1 has columns of its own named rowid, "
                                             "_rowid_ and oid, which hide the row numbers that keep the book in "
                                             "its order; rename one of them.")
                                  .arg(shownPath(path)));
        impl->rowidName = rowidNames.front();

        // Book order is stored order. A table without rowids (a view, say) is read
        // as it comes, and its notes cannot be written.
        bool hasRowid = true;
        const QByteArray key = impl->rowidName.toLatin1();
        auto select = std::make_unique<sqlite::Statement>(db, std::string("SELECT ") + key.constData() +
                                                                  ", * FROM tblMain ORDER BY " + key.constData());
        if (!select->isValid()) {
            hasRowid = false;
            select = std::make_unique<sqlite::Statement>(db, "SELECT NULL, * FROM tblMain");
        }
        if (!select->isValid())
            return failure();
        if (sqlite::Statement count(db, "SELECT count(*) FROM tblMain"); count.step() == SQLITE_ROW)
            impl->rows.reserve(std::size_t(count.integer(0)));
        impl->rowids.reserve(impl->rows.capacity());
        std::array<int, 5> at{-1, -1, -1, -1, -1};
        for (int c = 1; c < select->columnCount(); ++c) {
            if (const auto field = fieldNamed(select->columnName(c)); field && at[std::size_t(*field)] < 0)
                at[std::size_t(*field)] = c;
        }
        std::array<std::unique_ptr<FindIndex::Column>, 3> folded; // roman, body, note
        for (auto& column : folded) {
            column = std::make_unique<FindIndex::Column>();
            column->starts.reserve(impl->rows.capacity() + 1);
            column->isNull.reserve(impl->rows.capacity());
        }
        // The bodies take up most of the file and fold to about their own size:
        // room for that spares copying the copy as it grows.
        folded[1]->text.reserve(std::size_t(info.size()));
        const auto number = [&](Field field) {
            const int column = at[std::size_t(field)];
            const auto value = readNumber(*select, column);
            if (!value && !select->isNull(column))
                impl->unreadNumbers.push_back({int(impl->rows.size()), field, select->text(column)});
            return value;
        };
        while ((rc = select->step()) == SQLITE_ROW) {
            Section row;
            row.id = number(Field::ID);
            row.page = number(Field::Page);
            row.roman = readText(*select, at[2], *folded[0]);
            row.body = readText(*select, at[3], *folded[1]);
            row.note = readText(*select, at[4], *folded[2]);
            impl->rows.push_back(std::move(row));
            if (hasRowid)
                impl->rowids.push_back(select->integer(0));
        }
        if (rc != SQLITE_DONE)
            return failure();
        if (!hasRowid && impl->readOnlyReason.isEmpty())
            impl->readOnlyReason = QStringLiteral("its table tblMain cannot be updated");
        for (auto& column : folded)
            column->starts.push_back(column->text.size());
        impl->folded = std::move(folded);
    }

    // The rows are read; the connection stays open for the notes, if they may be written.
    impl->readOnly = !impl->readOnlyReason.isEmpty();
    if (impl->readOnly)
        db.close();
    else
        db.exec("PRAGMA mmap_size=0");

    auto book = std::shared_ptr<Book>(new Book(std::move(impl)));
    auto& index = book->m_impl->index;
    index = std::make_unique<FindIndex>(*book);
    index->adopt(Field::Roman, std::move(book->m_impl->folded[0]));
    index->adopt(Field::Body, std::move(book->m_impl->folded[1]));
    index->adopt(Field::Note, std::move(book->m_impl->folded[2]));
    return book;
}

Status Book::create(const QString& path, const std::vector<Section>& rows) {
    const QFileInfo info(path);
    if (info.isDir())
        return Status::failure(QStringLiteral("%1 is a folder.").arg(shownPath(path)));
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral("-XXXXXX"));
    if (!temp.open())
        return Status::failure(
            QStringLiteral("The book %1 cannot be written: %2.").arg(shownPath(path), temp.errorString()));
    const QString tempPath = temp.fileName();
    temp.close();
    temp.setAutoRemove(false);
    const auto fail = [&](const QString& reason) {
        QFile::remove(tempPath);
        return Status::failure(QStringLiteral("The book %1 cannot be written: %2.").arg(shownPath(path), reason));
    };

    {
        sqlite::Database db;
        if (!db.open(tempPath, SQLITE_OPEN_READWRITE))
            return fail(db.lastError());
        // The file is new and only renamed into place once complete, so it needs no journal.
        if (!db.exec("PRAGMA journal_mode=OFF") ||
            !db.exec("CREATE TABLE tblMain (ID INTEGER, page INTEGER, roman TEXT, body TEXT, note TEXT)") ||
            !db.exec("BEGIN"))
            return fail(db.lastError());
        sqlite::Statement insert(db, "INSERT INTO tblMain (ID, page, roman, body, note) VALUES (?1, ?2, ?3, ?4, ?5)");
        if (!insert.isValid())
            return fail(db.lastError());
        for (const Section& row : rows) {
            const bool bound = insert.bind(1, row.id) && insert.bind(2, row.page) && insert.bind(3, row.roman) &&
                               insert.bind(4, row.body) && insert.bind(5, row.note);
            if (!bound || insert.step() != SQLITE_DONE || !insert.reset())
                return fail(db.lastError());
        }
        if (!db.exec("COMMIT"))
            return fail(db.lastError());
    }
    QFile::setPermissions(tempPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
    std::error_code error;
    std::filesystem::rename(fsPath(tempPath), fsPath(path), error);
    if (error)
        return fail(QString::fromStdString(error.message()));
    return {};
}

const QString& Book::path() const {
    return m_impl->path;
}
bool Book::isReadOnly() const {
    return m_impl->readOnly;
}
int Book::size() const {
    return int(m_impl->rows.size());
}
const Section& Book::row(int index) const {
    return m_impl->rows[std::size_t(index)];
}
const std::vector<Section>& Book::rows() const {
    return m_impl->rows;
}
FindIndex& Book::findIndex() const {
    return *m_impl->index;
}

Result<NoteWrite> Book::writeNote(int index, const std::optional<QString>& note) {
    using R = Result<NoteWrite>;
    const auto fail = [this](const QString& reason) {
        return R::failure(
            QStringLiteral("Your note could not be saved in the book %1: %2.").arg(shownPath(m_impl->path), reason));
    };
    if (index < 0 || index >= size())
        return fail(QStringLiteral("there is no such section"));
    if (m_impl->readOnly)
        return fail(m_impl->readOnlyReason);
    const QByteArray key = m_impl->rowidName.toLatin1();
    const qint64 rowid = m_impl->rowids[std::size_t(index)];
    Section& row = m_impl->rows[std::size_t(index)];
    // The note is written only over the note the reader was shown: another program
    // (a second reader, say) may have written its own since. The file's note is
    // compared as text, the form in which it was read.
    sqlite::Statement update(m_impl->db, std::string("UPDATE tblMain SET note = ?1 WHERE ") + key.constData() +
                                             " = ?2 AND CAST(note AS TEXT) IS ?3");
    if (!update.isValid() || !update.bind(1, note) || !update.bind(2, rowid) || !update.bind(3, row.note) ||
        update.step() != SQLITE_DONE)
        return fail(writeFailure(m_impl->path, m_impl->db));
    if (m_impl->db.changes() == 1) {
        row.note = note;
        m_impl->index->noteChanged();
        return NoteWrite::Written;
    }
    sqlite::Statement stored(m_impl->db,
                             std::string("SELECT CAST(note AS TEXT) FROM tblMain WHERE ") + key.constData() + " = ?1");
    if (!stored.isValid() || !stored.bind(1, rowid))
        return fail(writeFailure(m_impl->path, m_impl->db));
    const int rc = stored.step();
    if (rc == SQLITE_DONE)
        return fail(QStringLiteral("the section is no longer in the file"));
    if (rc != SQLITE_ROW)
        return fail(writeFailure(m_impl->path, m_impl->db));
    // What the file holds now is what the reader is shown from here on.
    row.note = stored.isNull(0) ? std::nullopt : std::optional<QString>(stored.text(0));
    m_impl->index->noteChanged();
    return NoteWrite::ChangedElsewhere;
}

Status Book::writeNotes(const std::vector<std::pair<int, std::optional<QString>>>& notes) {
    const auto fail = [this](const QString& reason) {
        return Status::failure(
            QStringLiteral("The notes could not be saved in the book %1: %2.").arg(shownPath(m_impl->path), reason));
    };
    if (m_impl->readOnly)
        return fail(m_impl->readOnlyReason);
    for (const auto& [index, note] : notes) {
        if (index < 0 || index >= size())
            return fail(QStringLiteral("there is no such section"));
    }
    sqlite::Database& db = m_impl->db;
    if (!db.exec("BEGIN IMMEDIATE"))
        return fail(writeFailure(m_impl->path, db));
    const auto rollBack = [&](const QString& reason) {
        db.exec("ROLLBACK");
        return fail(reason);
    };
    const QByteArray key = m_impl->rowidName.toLatin1();
    {
        sqlite::Statement update(db, std::string("UPDATE tblMain SET note = ?1 WHERE ") + key.constData() +
                                         " = ?2 AND CAST(note AS TEXT) IS ?3");
        if (!update.isValid())
            return rollBack(writeFailure(m_impl->path, db));
        for (const auto& [index, note] : notes) {
            const bool bound = update.bind(1, note) && update.bind(2, m_impl->rowids[std::size_t(index)]) &&
                               update.bind(3, m_impl->rows[std::size_t(index)].note);
            if (!bound || update.step() != SQLITE_DONE)
                return rollBack(writeFailure(m_impl->path, db));
            if (db.changes() != 1)
                return rollBack(QStringLiteral("another program changed notes in the book meanwhile"));
            update.reset();
        }
    }
    if (!db.exec("COMMIT"))
        return rollBack(writeFailure(m_impl->path, db));
    for (const auto& [index, note] : notes)
        m_impl->rows[std::size_t(index)].note = note;
    m_impl->index->noteChanged();
    return {};
}

const std::vector<UnreadNumber>& Book::unreadNumbers() const {
    return m_impl->unreadNumbers;
}

} // namespace velmo::data
