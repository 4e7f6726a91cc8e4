// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Book.h"

#include "data/finding/FindEngine.h"
#include "data/finding/TextIndex.h"
#include "data/interchange/JetBook.h"
#include "data/store/ReaderWork.h"
#include "data/store/ShownPath.h"
#include "data/store/Sqlite.h"
#include "data/store/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUtf8StringView>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <system_error>

#include <sqlite3.h>

namespace velmo::data {

namespace {

constexpr std::array<Field, 5> kFields{Field::ID, Field::Page, Field::Roman, Field::Body, Field::Note};

// Why a write failed, in the reader's words where SQLite's would puzzle.
QString writeFailure(const QString& path, const sqlite::Database& db) {
    // SQLite refuses to write a file that is no longer the one at the book's path.
    if (db.lastExtendedErrorCode() == SQLITE_READONLY_DBMOVED) {
        return QFileInfo::exists(path)
                   ? QStringLiteral("the book file was replaced by another program; start the program again to "
                                    "read the book as it is now")
                   : QStringLiteral("the book file was moved away or deleted by another program");
    }
    // A disk the system turned read-only while the book was open (a failing USB
    // stick, say) fails first at the journal, which SQLite calls a file it cannot open.
    if (const int code = db.lastErrorCode();
        code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_IOERR) {
        if (QStorageInfo(QFileInfo(path).absolutePath()).isReadOnly())
            return QStringLiteral("the book's disk can no longer be written");
    }
    // Otherwise: a write needs a journal beside the book. SQLite cannot make one where the disk was turned read-only or
    // taken away, or the folder closed to writing, since the book was opened, and calls that "unable to open database
    // file" or, for a folder it finds read-only, an attempt to write a read-only database.
    if (db.lastErrorCode() == SQLITE_CANTOPEN || db.lastExtendedErrorCode() == SQLITE_READONLY_DIRECTORY)
        return QStringLiteral("the disk the book is on, or its folder, can no longer be written (it was made "
                              "read-only or taken away since the book was opened); your note is kept");
    switch (db.lastErrorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program is using the book");
    case SQLITE_READONLY:
        return QStringLiteral("the file is read-only");
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_IOERR:
        // A file that may grow no further (a quota, a size limit) is a disk full for the reader.
        if (const int error = db.lastSystemError(); error == ENOSPC || error == EFBIG || error == EDQUOT)
            return QStringLiteral("the disk is full");
        return QStringLiteral("the disk could not be written (%1)").arg(db.lastError());
    default:
        return db.lastError();
    }
}

QString endlessTable(const QString& path) {
    return QStringLiteral("The book %1 cannot be read: its table tblMain does not end (a view that calls itself?)")
        .arg(shownPath(path));
}

// A view over views is expanded anew at each level each time a statement names
// it, which takes minutes for some thousands; a book has no need of so many.
constexpr int kMostViews = 100;

// A tblMain that is a view is copied into a temporary table; a view without end
// would fill the temporary disk. The copy may be larger than the file only so far.
constexpr qint64 kLeastCopyBytes = 64 * 1024 * 1024;

// Why the book could not be read, in the reader's words where SQLite's would puzzle.
// whyReadOnly says why the book was opened for reading only, if it was.
QString readFailure(const QString& path, const sqlite::Database& db, const QString& whyReadOnly = {}) {
    if (db.timedOut())
        return endlessTable(path);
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

std::string sql(const QString& text) {
    return text.toStdString();
}

} // namespace

struct Book::Impl {
    QString path;
    bool indexTrusted = false;
    QString indexNotice;
    QString readOnlyReason;
    QString source = QStringLiteral("tblMain");
    QString key = QStringLiteral("rowid");
    mutable sqlite::Database db; // reads of a const book prepare and step statements
    std::unique_ptr<FindEngine> engine;
    mutable std::optional<qint64> size;
    mutable std::optional<std::optional<std::pair<qint64, qint64>>> pages;
    // The bytes of notes read that are not UTF-8 text, by key: the note written over
    // such a one is compared with the bytes the reader was shown, not with the text
    // they were shown as.
    mutable std::map<Key, QByteArray> undecodedNotes;
    // Statements asked again and again, prepared once.
    mutable std::unique_ptr<sqlite::Statement> readRow, next, previous, firstRow, lastRow;
    // The last read of a row was kept from the file by another program's hold on it.
    mutable bool readBusy = false;

    // Tells a row from the end of the rows, and both from a read that another
    // program kept from the file: its "no row" says nothing of the book.
    int step(sqlite::Statement& s) const {
        const int rc = s.step();
        readBusy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        return rc;
    }

    sqlite::Statement& statement(std::unique_ptr<sqlite::Statement>& slot, const QString& text) const {
        if (!slot)
            slot = std::make_unique<sqlite::Statement>(db, sql(text));
        slot->reset();
        return *slot;
    }
    // Binds the note the reader was shown at index of a statement comparing it with
    // the file's note.
    bool bindShown(sqlite::Statement& s, int index, Key key, const std::optional<QString>& shown) const {
        if (const auto undecoded = undecodedNotes.find(key); shown && undecoded != undecodedNotes.end()) {
            const std::string_view bytes(undecoded->second.constData(), std::size_t(undecoded->second.size()));
            if (sqlite::textOf(bytes) == *shown)
                return s.bindText(index, bytes);
        }
        return s.bind(index, shown);
    }
    // A write the disk refuses (a full disk) can make SQLite roll the whole
    // transaction back; whatever followed would then be written on its own.
    bool transactionEnded() const { return sqlite3_get_autocommit(db.handle()) != 0; }
    // A write the disk cut short (a full disk) can leave the book grown and its
    // journal for the next reader to play back; this connection's next read plays it
    // back, and is made at once.
    void settleAfterFailedWrite() const {
        if (sqlite3_get_autocommit(db.handle()))
            sqlite::Statement(db, "SELECT count(*) FROM sqlite_master").step();
    }
    // Each read is reset at once: a statement left on a row would hold the file
    // open for reading, and keep other programs from writing it.
    std::optional<Key> keyOf(sqlite::Statement& s) const {
        const std::optional<Key> key = step(s) == SQLITE_ROW ? std::optional<Key>(s.integer(0)) : std::nullopt;
        s.reset();
        return key;
    }

    // What every write of notes shares: its failures told in its own words (message
    // takes the book's shown path and the reason), and a write that began and did
    // not end as done leaves the connection settled.
    class NotesWrite {
    public:
        NotesWrite(const Impl& book, const char* message) : m_book(book), m_message(QString::fromLatin1(message)) {}
        ~NotesWrite() {
            if (m_begun && !m_done)
                m_book.settleAfterFailedWrite();
        }
        Q_DISABLE_COPY_MOVE(NotesWrite)

        bool begin() {
            m_begun = true;
            return m_book.db.exec("BEGIN IMMEDIATE");
        }
        QString failure(const QString& reason) const { return m_message.arg(shownPath(m_book.path), reason); }
        QString rolledBack(const QString& reason) const {
            m_book.db.exec("ROLLBACK");
            return failure(reason);
        }
        void done() { m_done = true; }

    private:
        const Impl& m_book;
        QString m_message;
        bool m_begun = false;
        bool m_done = false;
    };
};

Book::Book(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Book::~Book() = default;

namespace {

// The file is there, a file, and starts as an SQLite file does. Its first bytes
// are looked at before SQLite sees it: SQLite would take an empty file for a new
// database.
Status checkBookFile(const QString& path) {
    if (const Status there = checkBookPath(path); !there)
        return there;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(
            QStringLiteral("The book %1 cannot be read: %2.").arg(shownPath(path), file.errorString()));
    const QByteArray head = file.read(16);
    if (head.isEmpty())
        return Status::failure(QStringLiteral("The book %1 is empty: it holds no sections.").arg(shownPath(path)));
    if (head != QByteArray("SQLite format 3\0", 16)) {
        file.close();
        if (isJetFile(path))
            return Status::failure(QStringLiteral("The book %1 is an Access database, which is read only through "
                                                  "velmo-book import; import it into a book first.")
                                       .arg(shownPath(path)));
        return Status::failure(
            QStringLiteral("The book %1 is not a book database (it is not an SQLite file).").arg(shownPath(path)));
    }
    return {};
}

// Opens the connection, one that may write unless the file or its folder cannot
// be written (impl.readOnlyReason then says why). A book that may be written is
// read through a connection that may write: a writer that ended in the middle of
// a write leaves a journal, and only such a connection rolls it back (and must,
// before any row can be read).
Status openConnection(Book::Impl& impl, const QFileInfo& info) {
    const QFileInfo folder(info.absolutePath());
    if (!info.isWritable() ||
        !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther))) {
        // A file marked read-only is taken as the reader's wish, even by a user who could write it.
        impl.readOnlyReason = QStringLiteral("the file is read-only");
    } else if (!folder.isWritable()) {
        impl.readOnlyReason = QStringLiteral("its folder is read-only");
    }
    sqlite::Database& db = impl.db;
    if (impl.readOnlyReason.isEmpty() && !db.open(impl.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX))
        impl.readOnlyReason = db.lastError();
    if (!db.isOpen() && !db.open(impl.path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX))
        return Status::failure(readFailure(impl.path, db, impl.readOnlyReason));
    return {};
}

// The names of tblMain's columns, once it is found with every column of a book
// and the file holds no more views than a book would.
Result<QStringList> bookColumns(Book::Impl& impl) {
    using R = Result<QStringList>;
    sqlite::Database& db = impl.db;
    const QString& path = impl.path;
    const auto failure = [&] { return R::failure(readFailure(path, db, impl.readOnlyReason)); };
    {
        sqlite::Statement views(db, "SELECT count(*) FROM sqlite_master WHERE type = 'view'");
        if (views.step() != SQLITE_ROW)
            return failure();
        if (views.integer(0) > kMostViews)
            return R::failure(endlessTable(path));
    }
    sqlite::Statement columns(db, "PRAGMA table_info(tblMain)");
    if (!columns.isValid())
        return failure();
    std::array<bool, 5> present{};
    QStringList names;
    int rc;
    while ((rc = columns.step()) == SQLITE_ROW) {
        names << columns.text(1);
        if (const auto field = fieldNamed(names.back()))
            present[std::size_t(*field)] = true;
    }
    if (rc != SQLITE_DONE)
        return failure();
    if (names.isEmpty())
        return R::failure(
            QStringLiteral("The book %1 has no table named tblMain, so it holds no book.").arg(shownPath(path)));
    QStringList missing;
    for (const Field field : kFields) {
        if (!present[std::size_t(field)])
            missing << fieldName(field);
    }
    if (!missing.isEmpty())
        return R::failure(QStringLiteral("The table tblMain in the book %1 lacks the column%2 %3.")
                              .arg(shownPath(path), missing.size() > 1 ? QStringLiteral("s") : QString(),
                                   missing.join(QStringLiteral(", "))));
    return names;
}

// Book order is stored order, and a row is named by its rowid: under whichever
// of its names no column of the table has taken. SQLite's three names for a
// row's key each mean a column instead once a column takes that name; a column
// named rowid would otherwise order the book and address its notes.
Status chooseRowKey(Book::Impl& impl, const QStringList& columns) {
    impl.key.clear();
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (!columns.contains(QLatin1String(name), Qt::CaseInsensitive)) {
            impl.key = QLatin1String(name);
            break;
        }
    }
    if (impl.key.isEmpty())
        return Status::failure(QStringLiteral("The table tblMain in the book %1 has columns of its own named rowid, "
                                              "_rowid_ and oid, which hide the row numbers that keep the book in "
                                              "its order; rename one of them.")
                                   .arg(shownPath(impl.path)));
    return {};
}

// Where the rows are read from: tblMain itself when it is a table with row keys,
// else (a view, say) a copy into a table of this connection's own, whose notes
// cannot be written. Then a first read, so that a damaged or locked file tells
// so here rather than later.
Status chooseRowSource(Book::Impl& impl, const QFileInfo& info) {
    sqlite::Database& db = impl.db;
    const auto failure = [&] { return Status::failure(readFailure(impl.path, db, impl.readOnlyReason)); };
    sqlite::Statement kind(db, "SELECT type FROM sqlite_master WHERE name = 'tblMain' COLLATE NOCASE");
    const bool isTable = kind.step() == SQLITE_ROW && kind.text(0) == QLatin1String("table");
    kind.reset(); // a statement left on a row would keep the index build from replacing a table
    const bool keyed =
        isTable && sqlite::Statement(db, sql(QStringLiteral("SELECT %1 FROM tblMain LIMIT 0").arg(impl.key))).isValid();
    if (!keyed) {
        const qint64 mostPages = std::max(kLeastCopyBytes, 2 * info.size()) / 4096;
        if (!db.exec("PRAGMA temp.page_size = 4096") ||
            !db.exec(sql(QStringLiteral("PRAGMA temp.max_page_count = %1").arg(mostPages))))
            return failure();
        if (!db.exec("CREATE TEMP TABLE velmoRows AS SELECT ID, page, roman, body, note FROM tblMain"))
            return db.lastErrorCode() == SQLITE_FULL ? Status::failure(endlessTable(impl.path)) : failure();
        impl.source = QStringLiteral("temp.velmoRows");
        impl.key = QStringLiteral("rowid");
        if (impl.readOnlyReason.isEmpty())
            impl.readOnlyReason = QStringLiteral("its table tblMain cannot be updated");
    }
    if (sqlite::Statement probe(db, sql(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(impl.key, impl.source)));
        !probe.isValid())
        return failure();
    else if (const int read = probe.step(); read != SQLITE_ROW && read != SQLITE_DONE)
        return failure();
    return {};
}

// The index is trusted only once the check at open finds it as it was left; a
// read-only book's finds ask it as well then, else read the column. A book made
// by an earlier version gains its index here, once. Should that fail (a full
// disk), the book still reads and finds, only slower.
void settleIndex(Book::Impl& impl, const QFileInfo& info, const Book::Options& options) {
    sqlite::Database& db = impl.db;
    impl.indexTrusted = impl.source == QLatin1String("tblMain") && textindex::verify(db, impl.key);
    if (impl.readOnlyReason.isEmpty() && options.buildIndex && !impl.indexTrusted &&
        textindex::worthBuilding(db, QStorageInfo(info.absolutePath()).bytesAvailable())) {
        const Status built = textindex::build(db, impl.key, options.progress);
        if (built)
            impl.indexTrusted = textindex::verify(db, impl.key);
        else if (!textindex::worthBuilding(db, 0))
            impl.indexNotice = QString::fromLatin1(textindex::kSlowerFinds);
    }
}

} // namespace

Status checkBookPath(const QString& path) {
    if (path.isEmpty())
        return Status::failure(QStringLiteral("No book file was given."));
    const QFileInfo info(path);
    if (!info.exists())
        return Status::failure(QStringLiteral("The book %1 does not exist.").arg(shownPath(path)));
    if (info.isDir())
        return Status::failure(QStringLiteral("The book %1 is a folder, not a file.").arg(shownPath(path)));
    return {};
}

Result<std::shared_ptr<Book>> Book::open(const QString& path, const Options& options) {
    using R = Result<std::shared_ptr<Book>>;
    if (const Status file = checkBookFile(path); !file)
        return R::failure(file.error());
    const QFileInfo info(path);
    // What a killed import or conversion left beside the book goes now.
    temporaries::removeAbandoned(info.absolutePath(),
                                 {info.fileName(), QString::fromLatin1(temporaries::kConversionStem)});

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    if (const Status connected = openConnection(*impl, info); !connected)
        return R::failure(connected.error());
    const Result<QStringList> columns = bookColumns(*impl);
    if (!columns)
        return R::failure(columns.error());
    if (const Status keyed = chooseRowKey(*impl, *columns); !keyed)
        return R::failure(keyed.error());
    if (const Status source = chooseRowSource(*impl, info); !source)
        return R::failure(source.error());
    settleIndex(*impl, info, options);

    auto book = std::shared_ptr<Book>(new Book(std::move(impl)));
    book->m_impl->engine = std::make_unique<FindEngine>(*book);
    return book;
}

struct Book::Writer::Impl {
    QString path;
    QString tempPath;
    sqlite::Database db;
    std::unique_ptr<sqlite::Statement> insert;
    QString error;
    qint64 rows = 0;

    // Gives the file up, keeping why in error.
    void abandon(const QString& reason) {
        error = QStringLiteral("The book %1 cannot be written: %2.").arg(shownPath(path), reason);
        insert.reset();
        db.close();
        if (!tempPath.isEmpty())
            QFile::remove(tempPath);
        tempPath.clear();
    }
    Status fail(const QString& reason) {
        abandon(reason);
        return Status::failure(error);
    }
};

Book::Writer::Writer(QString path) : m_impl(std::make_unique<Impl>()) {
    Impl& w = *m_impl;
    w.path = std::move(path);
    const QFileInfo info(w.path);
    if (info.isDir()) {
        w.error = QStringLiteral("%1 is a folder.").arg(shownPath(w.path));
        return;
    }
    temporaries::removeAbandoned(info.absolutePath(), {info.fileName()});
    QTemporaryFile temp(temporaries::pattern(info.absolutePath(), info.fileName()));
    if (!temp.open()) {
        w.abandon(temp.errorString());
        return;
    }
    w.tempPath = temp.fileName();
    temp.close();
    temp.setAutoRemove(false);
    if (!w.db.open(w.tempPath, SQLITE_OPEN_READWRITE)) {
        w.abandon(w.db.lastError());
        return;
    }
    // The file is new and only renamed into place once complete, so its journal
    // need not outlive the program. Pages its find index frees are given back to
    // the file system (textindex::Build).
    if (!w.db.exec("PRAGMA journal_mode=MEMORY") || !w.db.exec("PRAGMA auto_vacuum=INCREMENTAL") ||
        !w.db.exec("CREATE TABLE tblMain (ID INTEGER, page INTEGER, roman TEXT, body TEXT, note TEXT)") ||
        !w.db.exec("BEGIN")) {
        w.abandon(writeFailure(w.tempPath, w.db));
        return;
    }
    w.insert = std::make_unique<sqlite::Statement>(
        w.db, "INSERT INTO tblMain (ID, page, roman, body, note) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!w.insert->isValid())
        w.abandon(w.db.lastError());
}

Book::Writer::~Writer() {
    if (!m_impl->tempPath.isEmpty()) {
        m_impl->insert.reset();
        m_impl->db.close();
        QFile::remove(m_impl->tempPath);
    }
}

Status Book::Writer::add(const Section& row) {
    Impl& w = *m_impl;
    if (!w.insert)
        return Status::failure(w.error);
    sqlite::Statement& insert = *w.insert;
    const bool bound = insert.bind(1, row.id) && insert.bind(2, row.page) && insert.bind(3, row.roman) &&
                       insert.bind(4, row.body) && insert.bind(5, row.note);
    if (!bound || insert.step() != SQLITE_DONE || !insert.reset())
        return w.fail(writeFailure(w.tempPath, w.db));
    ++w.rows;
    return {};
}

Status Book::Writer::finish(const std::function<void(qint64, qint64)>& indexing) {
    Impl& w = *m_impl;
    if (!w.insert)
        return Status::failure(w.error);
    w.insert.reset();
    if (!w.db.exec("COMMIT"))
        return w.fail(writeFailure(w.tempPath, w.db));
    if (indexing) {
        // The find index goes in with the rows, in the one transaction nobody else
        // waits on: the reader then finds at once.
        textindex::Build build(w.db, QStringLiteral("rowid"), textindex::Build::Mode::Private);
        textindex::Build::Step step;
        while ((step = build.step()) == textindex::Build::Step::Going)
            indexing(build.rowsIndexed(), w.rows);
        if (step == textindex::Build::Step::Failed)
            return w.fail(build.diskFull() ? QStringLiteral("the disk is full") : build.error());
        indexing(w.rows, w.rows);
    }
    w.db.close();
    QFile::setPermissions(w.tempPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther);
    std::error_code error;
    std::filesystem::rename(fsPath(w.tempPath), fsPath(w.path), error);
    if (error)
        return w.fail(QString::fromStdString(error.message()));
    w.tempPath.clear();
    return {};
}

Status Book::create(const QString& path, const std::vector<Section>& rows) {
    Writer writer(path);
    for (const Section& row : rows) {
        if (Status added = writer.add(row); !added)
            return added;
    }
    return writer.finish();
}

const QString& Book::path() const {
    return m_impl->path;
}
bool Book::lastReadBusy() const {
    return m_impl->readBusy;
}
int Book::stepRead(sqlite::Statement& statement) const {
    return m_impl->step(statement);
}
bool Book::isReadOnly() const {
    return !m_impl->readOnlyReason.isEmpty();
}
bool Book::hasCurrentIndex() const {
    return m_impl->indexTrusted && m_impl->source == QLatin1String("tblMain") &&
           textindex::state(m_impl->db, m_impl->key) == textindex::State::Current;
}
bool Book::wantsIndex() const {
    return !isReadOnly() && m_impl->source == QLatin1String("tblMain") && !hasCurrentIndex() &&
           textindex::worthBuilding(m_impl->db, QStorageInfo(QFileInfo(m_impl->path).absolutePath()).bytesAvailable());
}
void Book::recheckIndex() {
    m_impl->indexTrusted = m_impl->source == QLatin1String("tblMain") && textindex::verify(m_impl->db, m_impl->key);
    m_impl->pages.reset();
    m_impl->engine->noteChanged();
}
const QString& Book::indexNotice() const {
    return m_impl->indexNotice;
}
FindEngine& Book::findEngine() const {
    return *m_impl->engine;
}
sqlite::Database& Book::database() const {
    return m_impl->db;
}
const QString& Book::source() const {
    return m_impl->source;
}
const QString& Book::keyName() const {
    return m_impl->key;
}

std::optional<Book::Key> Book::first() const {
    const Impl& b = *m_impl;
    return b.keyOf(
        b.statement(b.firstRow, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(b.key, b.source)));
}

std::optional<Book::Key> Book::last() const {
    const Impl& b = *m_impl;
    return b.keyOf(
        b.statement(b.lastRow, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 DESC LIMIT 1").arg(b.key, b.source)));
}

std::optional<Book::Key> Book::after(Key key) const {
    const Impl& b = *m_impl;
    sqlite::Statement& s =
        b.statement(b.next, QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ?1 ORDER BY %1 LIMIT 1").arg(b.key, b.source));
    s.bind(1, key);
    return b.keyOf(s);
}

std::optional<Book::Key> Book::before(Key key) const {
    const Impl& b = *m_impl;
    sqlite::Statement& s = b.statement(
        b.previous, QStringLiteral("SELECT %1 FROM %2 WHERE %1 < ?1 ORDER BY %1 DESC LIMIT 1").arg(b.key, b.source));
    s.bind(1, key);
    return b.keyOf(s);
}

bool Book::contains(Key key) const {
    return read(key).has_value();
}

qint64 Book::size() const {
    const Impl& b = *m_impl;
    if (!b.size) {
        sqlite::Statement count(b.db, sql(QStringLiteral("SELECT count(*) FROM %1").arg(b.source)));
        b.size = count.step() == SQLITE_ROW ? count.integer(0) : 0;
    }
    return *b.size;
}

std::optional<std::pair<qint64, qint64>> Book::pageRange() const {
    const Impl& b = *m_impl;
    if (b.pages)
        return *b.pages;
    if (hasCurrentIndex()) {
        b.pages = textindex::pages(b.db);
        return *b.pages;
    }
    std::optional<std::pair<qint64, qint64>> range;
    const Status read = scan({Field::Page}, std::nullopt, [&](Key, const StoredRow& row) {
        if (const auto page = row.number(Field::Page))
            range = std::pair(std::min(range ? range->first : *page, *page),
                              std::max(range ? range->second : *page, *page));
        return true;
    });
    // A range from a read that failed part way is not kept: the next call reads again.
    if (read)
        b.pages = range;
    return range;
}

std::optional<Section> Book::read(Key key) const {
    const Impl& b = *m_impl;
    sqlite::Statement& s = b.statement(
        b.readRow, QStringLiteral("SELECT ID, page, roman, body, note FROM %2 WHERE %1 = ?1").arg(b.key, b.source));
    static const std::array<int, 5> columns{0, 1, 2, 3, 4};
    std::optional<Section> row;
    if (s.bind(1, key) && b.step(s) == SQLITE_ROW) {
        row = StoredRow(s, columns).section();
        const std::string_view note = s.utf8(4);
        if (!s.isNull(4) && !QUtf8StringView(note.data(), qsizetype(note.size())).isValidUtf8())
            b.undecodedNotes[key] = QByteArray(note.data(), qsizetype(note.size()));
        else if (!b.undecodedNotes.empty())
            b.undecodedNotes.erase(key);
    }
    s.reset();
    return row;
}

std::vector<Section> Book::readAll() const {
    std::vector<Section> rows;
    // A read that fails part way leaves the rows short, so a check that compares them fails.
    static_cast<void>(
        scan({Field::Page, Field::Roman, Field::Body, Field::Note}, std::nullopt, [&](Key, const StoredRow& row) {
            rows.push_back(row.section());
            return true;
        }));
    return rows;
}

Status Book::scan(const std::vector<Field>& fields, std::optional<Key> from,
                  const std::function<bool(Key, const StoredRow&)>& visit) const {
    const Impl& b = *m_impl;
    const SelectedColumns selected = selectedColumns(fields);
    QString select = QStringLiteral("SELECT %1, %2 FROM %3").arg(b.key, selected.list, b.source);
    if (from)
        select += QStringLiteral(" WHERE %1 >= ?1").arg(b.key);
    select += QStringLiteral(" ORDER BY %1").arg(b.key);
    sqlite::Statement rows(b.db, sql(select));
    if (from)
        rows.bind(1, *from);
    const StoredRow row(rows, selected.columns);
    int rc;
    while ((rc = b.step(rows)) == SQLITE_ROW) {
        if (!visit(rows.integer(0), row))
            return {};
    }
    if (rc != SQLITE_DONE)
        return Status::failure(readFailure(b.path, b.db));
    return {};
}

namespace {

// The note is written only over the note the reader was shown: another program (a
// second reader, say) may have written its own since. The file's note is compared
// as text, the form in which it was read, byte for byte.
constexpr const char* kUpdateNote = "UPDATE tblMain SET note = ?1 WHERE %1 = ?2 AND CAST(note AS TEXT) IS ?3";

} // namespace

Result<NoteWrite> Book::writeNote(Key key, const std::optional<QString>& note, const std::optional<QString>& shown) {
    using R = Result<NoteWrite>;
    Impl& b = *m_impl;
    Impl::NotesWrite write(b, "Your note could not be saved in the book %1: %2.");
    const auto fail = [&write](const QString& reason) { return R::failure(write.failure(reason)); };
    const auto rollBack = [&write](const QString& reason) { return R::failure(write.rolledBack(reason)); };
    if (isReadOnly())
        return fail(b.readOnlyReason);
    // The note and its entry in the find index go to the file together, or neither.
    // The index only narrows finds: should it not take the entry (its tables
    // damaged, say), the note is written again and the index marked stale, to be
    // built again and not used until then.
    for (bool withIndex = true;; withIndex = false) {
        if (!write.begin())
            return fail(writeFailure(b.path, b.db));
        const Result<bool> keepIndex = withIndex ? textindex::noteWriteBegins(b.db, b.key) : Result<bool>(false);
        if (!keepIndex)
            return rollBack(writeFailure(b.path, b.db));
        sqlite::Statement update(b.db, sql(QString::fromLatin1(kUpdateNote).arg(b.key)));
        if (!update.isValid() || !update.bind(1, note) || !update.bind(2, key) || !b.bindShown(update, 3, key, shown) ||
            update.step() != SQLITE_DONE)
            return rollBack(writeFailure(b.path, b.db));
        if (b.db.changes() != 1) {
            b.db.exec("ROLLBACK");
            if (!contains(key))
                return fail(QStringLiteral("the section is no longer in the file"));
            write.done();
            return NoteWrite::ChangedElsewhere;
        }
        update.reset();
        b.undecodedNotes.erase(key);
        recordNoteDate(b.db, b.key, key);
        if (b.transactionEnded())
            return fail(writeFailure(b.path, b.db));
        if (*keepIndex &&
            (!textindex::noteWritten(b.db, b.key, key) || !textindex::noteWritesEnd(b.db) || !b.db.exec("COMMIT"))) {
            b.db.exec("ROLLBACK");
            continue;
        }
        if (!withIndex)
            b.indexTrusted = false;
        if (!*keepIndex && ((!withIndex && !textindex::markStale(b.db)) || !b.db.exec("COMMIT")))
            return rollBack(writeFailure(b.path, b.db));
        write.done();
        b.engine->noteChanged();
        return NoteWrite::Written;
    }
}

Status Book::writeNotes(const std::vector<NoteChange>& notes) {
    Impl& b = *m_impl;
    Impl::NotesWrite write(b, "The notes could not be saved in the book %1: %2.");
    const auto fail = [&write](const QString& reason) { return Status::failure(write.failure(reason)); };
    const auto rollBack = [&write](const QString& reason) { return Status::failure(write.rolledBack(reason)); };
    if (isReadOnly())
        return fail(b.readOnlyReason);
    // As in writeNote: where the find index does not take the entries, the notes
    // are written again and the index is marked stale.
    for (const bool withIndex : {true, false}) {
        if (!write.begin())
            return fail(writeFailure(b.path, b.db));
        const Result<bool> keepIndex = withIndex ? textindex::noteWriteBegins(b.db, b.key) : Result<bool>(false);
        if (!keepIndex)
            return rollBack(writeFailure(b.path, b.db));
        bool indexed = true;
        {
            sqlite::Statement update(b.db, sql(QString::fromLatin1(kUpdateNote).arg(b.key)));
            if (!update.isValid())
                return rollBack(writeFailure(b.path, b.db));
            for (const NoteChange& change : notes) {
                const bool bound = update.bind(1, change.note) && update.bind(2, change.key) &&
                                   b.bindShown(update, 3, change.key, change.shown);
                if (!bound || update.step() != SQLITE_DONE)
                    return rollBack(writeFailure(b.path, b.db));
                if (b.db.changes() != 1)
                    return rollBack(contains(change.key)
                                        ? QStringLiteral("another program changed notes in the book meanwhile")
                                        : QStringLiteral("there is no such section"));
                update.reset();
                recordNoteDate(b.db, b.key, change.key);
                if (b.transactionEnded())
                    return fail(writeFailure(b.path, b.db));
                if (*keepIndex && !textindex::noteWritten(b.db, b.key, change.key)) {
                    indexed = false;
                    break;
                }
            }
        }
        if (*keepIndex && (!indexed || !textindex::noteWritesEnd(b.db) || !b.db.exec("COMMIT"))) {
            b.db.exec("ROLLBACK");
            continue;
        }
        if (!withIndex)
            b.indexTrusted = false;
        if (!*keepIndex && ((!withIndex && !textindex::markStale(b.db)) || !b.db.exec("COMMIT")))
            return rollBack(writeFailure(b.path, b.db));
        break;
    }
    write.done();
    b.engine->noteChanged();
    return {};
}

} // namespace velmo::data
