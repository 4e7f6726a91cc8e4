// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "data/finding/TextIndex.h"
#include "data/interchange/Tsv.h"
#include "data/store/Book.h"
#include "data/store/Sqlite.h"
#include "support/Files.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace velmo::data;
using velmo::test::readFile;
using velmo::test::writeFile;

namespace {

// SQL run by another program, on a connection of SQLite's own defaults (triggers
// run there), as a book made or changed elsewhere is.
void runSql(const QString& path, const char* sql) {
    // The checks in this function return only from runSql(): a failure marks the test as failed,
    // but the caller runs on. The create flag lets a test begin with no file at all.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
             SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // Copied before sqlite3_free() releases the text. SQLite leaves the pointer null when nothing
    // went wrong.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    // Closed before the result is checked, because a failing check returns at once and would leave
    // the connection open on the file.
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// The key of the row at index in book order.
Book::Key keyAt(const Book& book, int index) {
    // Walks forward from first(), one after() for each step, so index 2 takes two steps and gives
    // the third row. The index must lie inside the book, since neither result is checked before it
    // is used.
    Book::Key key = *book.first();
    while (index-- > 0)
        key = *book.after(key);
    return key;
}

// A missing note is written out as NULL, so that lists compared with each other tell it apart from
// an empty note.
QStringList notes(const Book& book) {
    QStringList all;
    for (const Section& row : book.readAll())
        all << row.note.value_or(QStringLiteral("NULL"));
    return all;
}

#ifdef Q_OS_UNIX
// A writer that is killed (SIGKILL) in the middle of a transaction: it rewrites
// every note, large enough that SQLite has to spill changed pages into the book
// file itself, and dies before it commits. What it leaves is a book whose file
// holds half a write and a journal that alone can undo it.
bool killWriterMidTransaction(const QString& path) {
    // The child sends one byte through this pipe once its update has run. The parent waits for
    // that byte, so it kills the writer inside the transaction and not before it.
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    // Made before the fork, so that the child has the name ready.
    const QByteArray name = path.toUtf8();
    const pid_t writer = fork();
    if (writer == 0) {
        sqlite3* db = nullptr;
        // With room for two pages in the cache, eight notes and bodies of 100,000 characters each
        // cannot stay in memory, so changed pages go to the file before any commit.
        if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db,
                         "PRAGMA cache_size=2; BEGIN;"
                         "UPDATE tblMain SET note = printf('%.*c', 100000, 'x'), body = printf('%.*c', 100000, 'y');",
                         nullptr, nullptr, nullptr) == SQLITE_OK) {
            const char byte = 1;
            // Keeps the transaction open until the kill arrives. If a step before it fails, the
            // child reaches _exit(1) instead, which ends it without running the exit handlers it
            // inherited from the test.
            if (write(ready[1], &byte, 1) == 1)
                pause();
        }
        _exit(1);
    }
    // The parent has to close its own writing end: otherwise read() would never see the end of the
    // pipe, and would wait for ever on a child that ended without sending its byte.
    close(ready[1]);
    char byte = 0;
    // A failed fork gives -1 and skips the read. A child that gave up closes the pipe, read()
    // returns 0, and the caller is told false.
    const bool inTransaction = writer > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (writer > 0) {
        // SIGKILL cannot be caught, so SQLite has no chance to roll back. Waiting for the child
        // makes sure that it is gone, and its file locks with it, before the caller opens the
        // book.
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    return inTransaction;
}
#endif

} // namespace

using Setup = std::function<void(const QString&)>;
// Lets a std::function travel through a QVariant, which addColumn() and QFETCH need in order to
// carry the setup steps of a row.
Q_DECLARE_METATYPE(Setup)

class BookTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // A new folder for each test, so files left by one test are not found by the next.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Each row pairs a step that puts something at the book's path with words the error must
    // contain. The slot that uses the table is refusesWhatIsNoBook(), below the next test.
    void refusesWhatIsNoBook_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("no file") << Setup([](const QString&) {}) << "does not exist";
        QTest::newRow("a folder") << Setup([](const QString& p) { QDir().mkpath(p); }) << "is a folder";
        QTest::newRow("empty file") << Setup([](const QString& p) { QVERIFY(writeFile(p, {})); }) << "is empty";
        QTest::newRow("text file") << Setup([](const QString& p) {
            QVERIFY(writeFile(p, "ID\tpage\troman\tbody\tnote\n"));
        }) << "not an SQLite file";
        QTest::newRow("SQLite without tblMain")
            << Setup([](const QString& p) { runSql(p, "CREATE TABLE other (ID INTEGER)"); })
            << "no table named tblMain";
        QTest::newRow("tblMain lacking columns")
            << Setup([](const QString& p) { runSql(p, "CREATE TABLE tblMain (ID INTEGER, roman TEXT, body TEXT)"); })
            << "lacks the columns page, note";
        // The sixteen bytes that begin every SQLite file are right, so this gets past the check
        // that stops the text file and fails only when the content is read. The length is given
        // because the zero byte at the end is part of the sixteen.
        QTest::newRow("damaged SQLite file") << Setup([](const QString& p) {
            QVERIFY(writeFile(p, QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x7f')));
        }) << "is damaged: part of the file is missing or overwritten";
        QTest::newRow("book cut short") << Setup([](const QString& p) {
            velmo::test::makeBook(p, smallBookRows());
            QVERIFY(writeFile(p, readFile(p).left(3000)));
        }) << "is damaged: part of the file is missing or overwritten";
        QTest::newRow("book with its table overwritten") << Setup([](const QString& p) {
            velmo::test::makeBook(p, smallBookRows());
            QByteArray bytes = readFile(p);
            // SQLite's file header takes the first 100 bytes. Overwriting from byte 100 leaves the
            // header whole and ruins the description of the tables that follows it.
            bytes.replace(100, 3000, QByteArray(3000, '\xa5'));
            QVERIFY(writeFile(p, bytes));
        }) << "is damaged: part of the file is missing or overwritten";
    }

    void saysSoWhenAnotherProgramHoldsTheBook() {
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        const QByteArray before = readFile(path);
        sqlite::Database other;
        QVERIFY(other.open(path, SQLITE_OPEN_READWRITE));
        // An exclusive transaction keeps out readers as well as writers, so the open has to fail
        // although nothing is wrong with the file.
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        const auto book = Book::open(path);
        QVERIFY(!book);
        QCOMPARE(book.error(), QStringLiteral("The book %1 cannot be read now: another program is using it. Close "
                                              "that program and try again.")
                                   .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
        QVERIFY(other.exec("ROLLBACK"));
        other.close();
        QCOMPARE(readFile(path), before);
        // The refusal is only for the moment: once the other connection is closed, the same path
        // opens.
        QVERIFY(Book::open(path));
    }

    void refusesWhatIsNoBook() {
        QFETCH(Setup, setup);
        QFETCH(QString, complaint);
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        setup(path);
        // Tells the row with no file from the others. Where nothing existed, a refused open must
        // not have created anything, so the folder is then expected to be empty.
        const bool existed = QFileInfo::exists(path);
        const QByteArray before = readFile(path);
        const auto book = Book::open(path);
        QVERIFY(!book);
        QVERIFY2(book.error().contains(QDir::toNativeSeparators(path)), qPrintable(book.error()));
        QVERIFY2(book.error().contains(complaint), qPrintable(book.error()));
        QCOMPARE(QFileInfo::exists(path), existed);
        QCOMPARE(readFile(path), before);
        // Nothing beside it either (no journal, no new file).
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), existed ? 1 : 0);
    }

    void readsColumnsOfAnyCaseInStoredOrder() {
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        // The names differ in letter case from the usual ones, the columns stand in another order,
        // and there is one more than the book needs. They must be found by name and not by
        // position.
        runSql(path, "CREATE TABLE TBLMAIN (Note TEXT, extra TEXT, BODY TEXT, Roman TEXT, PAGE INTEGER, id INTEGER)");
        runSql(path, "INSERT INTO TBLMAIN VALUES ('n30', 'x', 'thirty', 'XXX', 30, 30),"
                     "(NULL, 'x', 'ten', '', '10', 10), ('', NULL, NULL, NULL, 20.0, NULL)");
        const auto book = Book::open(path);
        QVERIFY2(book, qPrintable(book.error()));
        const auto& b = **book;
        QCOMPARE(b.size(), qint64(3));
        // ID 30 comes before ID 10 because it was inserted first; the IDs do not decide the order
        // of the book.
        QCOMPARE(b.readAll()[0],
                 velmo::test::section(30, 30, QStringLiteral("XXX"), QStringLiteral("thirty"), QStringLiteral("n30")));
        QCOMPARE(b.readAll()[1], velmo::test::section(10, 10, QString(), QStringLiteral("ten")));
        // NULL becomes an absent value, while the empty note of the same row, checked below, stays
        // a note with an empty text.
        QVERIFY(!b.readAll()[2].id && !b.readAll()[2].roman && !b.readAll()[2].body);
        QCOMPARE(*b.readAll()[2].page, 20);
        QCOMPARE(*b.readAll()[2].note, QString());
        QVERIFY(!b.isReadOnly());
    }

    void keepsTextsAsWritten() {
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        auto rows = smallBookRows();
        rows[0].body = QStringLiteral("Crème brûlée — “quoted” … €\r\n\tline two \\ end");
        QVERIFY(Book::create(path, rows));
        const auto book = Book::open(path);
        QVERIFY(book);
        QCOMPARE((*book)->readAll(), rows);
    }

    void writesANoteAtOnce() {
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        auto book = *Book::open(path);
        const Book::Key third = *book->after(*book->after(*book->first()));
        // The last argument is the note the caller believes the file holds. Row 3 has none, hence
        // std::nullopt; the next write must name "kept" there, because by then that is what is
        // stored.
        QVERIFY(book->writeNote(third, QStringLiteral("kept"), std::nullopt));
        QCOMPARE(*book->readAll()[2].note, QStringLiteral("kept"));
        // Another reader of the file sees it while the book is still open.
        QCOMPARE(*(*Book::open(path))->readAll()[2].note, QStringLiteral("kept"));
        QVERIFY(book->writeNote(third, std::nullopt, QStringLiteral("kept")));
        QVERIFY(!(*Book::open(path))->readAll()[2].note);
        // No row has the key 99, and a write that reaches no row must be reported as an error.
        QVERIFY(!book->writeNote(99, QStringLiteral("nowhere"), std::nullopt));
    }

    void aReadOnlyFileOpensForReading() {
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QByteArray before = readFile(path);
        auto book = Book::open(path);
        QVERIFY(book);
        // A file that cannot be written is no reason to refuse the book. It opens for reading, and
        // only writeNote() fails, with the cause in its message.
        QVERIFY((*book)->isReadOnly());
        QCOMPARE((*book)->size(), qint64(8));
        const auto written = (*book)->writeNote(*(*book)->first(), QStringLiteral("no"), std::nullopt);
        QVERIFY(!written);
        QCOMPARE(written.error(), QStringLiteral("Your note could not be saved in the book %1: the file is read-only.")
                                      .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
        QVERIFY(!(*book)->readAll()[0].note);
        QCOMPARE(readFile(path), before);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void aWriteLeftUnfinishedByACrashIsRolledBack() {
#ifndef Q_OS_UNIX
        QSKIP("the writer is killed with a signal");
#else
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        const QStringList before = notes(**Book::open(path));
        QVERIFY(killWriterMidTransaction(path));
        const QString journal = path + QStringLiteral("-journal");
        // A journal with content shows that there is a write to undo; without one the checks below
        // would pass without testing anything.
        QVERIFY(QFileInfo(journal).size() > 0);

        const auto book = Book::open(path);
        QVERIFY2(book, qPrintable(book.error()));
        QVERIFY(!(*book)->isReadOnly());
        QCOMPARE(notes(**book), before);
        QCOMPARE((*book)->readAll(), smallBookRows());
        // SQLite may delete a journal it has finished with or cut it to zero length. Either way
        // nothing is left to roll back.
        QVERIFY(!QFileInfo::exists(journal) || QFileInfo(journal).size() == 0);
        QVERIFY((*book)->writeNote(keyAt(**book, 0), QStringLiteral("after the crash"), smallBookRows()[0].note));
        sqlite::Database check;
        QVERIFY(check.open(path, SQLITE_OPEN_READONLY));
        sqlite::Statement integrity(check, "PRAGMA integrity_check");
        QCOMPARE(integrity.step(), SQLITE_ROW);
        QCOMPARE(integrity.text(0), QStringLiteral("ok"));
#endif
    }

    void aWriteLeftUnfinishedWhereNothingMayBeWrittenIsExplained() {
#ifndef Q_OS_UNIX
        QSKIP("the writer is killed with a signal");
#else
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        QVERIFY(killWriterMidTransaction(path));
        const QString journal = path + QStringLiteral("-journal");
        // Taken away only after the crash, since the writer needed to write. The journal cannot be
        // played back into the book now, so the open must fail rather than show half a write.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QByteArray bookBefore = readFile(path);
        const QByteArray journalBefore = readFile(journal);

        const auto book = Book::open(path);
        QVERIFY(!book);
        QCOMPARE(book.error(),
                 QStringLiteral("The book %1 cannot be read: a program that was writing to it ended before it had "
                                "finished, and that interrupted write must be finished first. Open the book once "
                                "where the book file and its folder can be written, and it is put right by itself; "
                                "here the file is read-only.")
                     .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
        QCOMPARE(readFile(path), bookBefore);
        // The journal is all that can undo the write. If the failed open changed or removed it,
        // the later open with write access could not bring the old rows back.
        QCOMPARE(readFile(journal), journalBefore);

        // Once it may be written, the same book opens as it was before the crash.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const auto mended = Book::open(path);
        QVERIFY2(mended, qPrintable(mended.error()));
        QCOMPARE((*mended)->readAll(), smallBookRows());
#endif
    }

    void aNoteWrittenElsewhereIsNotWrittenOver() {
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        // Two Book objects on one file stand for two programs that have the same book open.
        auto mine = *Book::open(path);
        auto theirs = *Book::open(path);
        const Book::Key first = keyAt(*mine, 0);
        const Book::Key third = keyAt(*mine, 2);
        const std::optional<QString> shown = mine->read(third)->note; // what mine showed its reader
        QCOMPARE(*theirs->writeNote(third, QStringLiteral("theirs"), theirs->read(third)->note), NoteWrite::Written);

        const auto written = mine->writeNote(third, QStringLiteral("mine"), shown);
        // The result counts as a success even though nothing was written: a conflict is reported
        // as a value, not as an error. A caller has to look at the value as well before it tells
        // the reader that the note is saved.
        QVERIFY(written);
        QCOMPARE(*written, NoteWrite::ChangedElsewhere);
        QCOMPARE(*(*Book::open(path))->read(third)->note, QStringLiteral("theirs"));
        // The note the file holds is the one shown from now on; a write over it is a choice made knowingly.
        QCOMPARE(*mine->read(third)->note, QStringLiteral("theirs"));
        QCOMPARE(*mine->writeNote(third, QStringLiteral("mine"), QStringLiteral("theirs")), NoteWrite::Written);
        QCOMPARE(*(*Book::open(path))->read(third)->note, QStringLiteral("mine"));
        // A NULL note is compared as well: the other wrote over it first.
        QCOMPARE(*theirs->writeNote(first, std::nullopt, std::nullopt), NoteWrite::Written);
        QCOMPARE(*mine->writeNote(first, QStringLiteral("late"), std::nullopt), NoteWrite::Written);
        QCOMPARE(*theirs->writeNote(first, QStringLiteral("later"), std::nullopt), NoteWrite::ChangedElsewhere);
    }

    // The note the reader was shown is compared in whatever form the file stores it,
    // so that a write over an unchanged note never asks whether to write over another's.
    void aNoteIsWrittenOverItselfInAnyStoredForm_data() {
        QTest::addColumn<QString>("stored");
        // The values are pieces of SQL that are pasted into the INSERT, so the quotes around the
        // texts belong to them.
        QTest::newRow("NULL") << "NULL";
        QTest::newRow("empty text") << "''";
        QTest::newRow("empty blob") << "x''";
        QTest::newRow("blob of text") << "CAST('from a blob' AS BLOB)";
        QTest::newRow("CR LF") << "'one' || char(13, 10) || 'two'";
        QTest::newRow("lone CR") << "'one' || char(13) || 'two'";
        QTest::newRow("a NUL inside") << "CAST(x'6f6e65006f6e65' AS TEXT)";
        QTest::newRow("integer") << "12";
        QTest::newRow("real") << "0.1";
    }

    void aNoteIsWrittenOverItselfInAnyStoredForm() {
        QFETCH(QString, stored);
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        // The note column has no type on purpose. Declared as TEXT, it would turn 12 and 0.1 into
        // text as they were stored, and the rows for numbers would test nothing of their own.
        runSql(path, "CREATE TABLE tblMain (ID INTEGER, page INTEGER, roman TEXT, body TEXT, note)");
        runSql(path, qPrintable(QStringLiteral("INSERT INTO tblMain VALUES (1, 3, 'I', 'x', %1)").arg(stored)));
        auto book = *Book::open(path);
        const Book::Key key = *book->first();
        // The expected note is just what read() returned. However the value was turned into text
        // for the reader, it must still be recognised as the value in the file.
        const auto written = book->writeNote(key, QStringLiteral("mine"), book->read(key)->note);
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(*written, NoteWrite::Written);
        QCOMPARE(*(*Book::open(path))->read(key)->note, QStringLiteral("mine"));
    }

    void aNoteForABookFileReplacedMeanwhileSaysSo() {
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        auto book = *Book::open(path);
        const Book::Key second = keyAt(*book, 1);
        QVERIFY(Book::create(path, smallBookRows())); // as velmo-book import --force does
        // The new file holds the same rows, so the key and the expected note both still fit. Only
        // the check that the file is the same one can refuse this write.
        const auto written = book->writeNote(second, QStringLiteral("lost?"), smallBookRows()[1].note);
        QVERIFY(!written);
        QCOMPARE(written.error(),
                 QStringLiteral("Your note could not be saved in the book %1: the book file was replaced by another "
                                "program; start the program again to read the book as it is now.")
                     .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
        QVERIFY(QFile::remove(path));
        // With no file at the path the ending of the message differs: it says moved away or
        // deleted, not replaced.
        QVERIFY(book->writeNote(second, QStringLiteral("lost?"), smallBookRows()[1].note)
                    .error()
                    .endsWith(QStringLiteral("the book file was moved away or deleted by another program.")));
    }

    // SQLite reaches a row's own number by the names rowid, _rowid_ and oid, in any letter case. A
    // column with one of these names hides it, and the book has to use a name that is still free.
    void aColumnNamedLikeTheRowKeyNeitherOrdersNorAddresses_data() {
        QTest::addColumn<QString>("columns");
        QTest::newRow("rowid") << "rowid INTEGER";
        QTest::newRow("ROWID and oid") << "ROWID INTEGER, oid TEXT";
        QTest::newRow("rowid and _rowid_") << "rowid INTEGER, _rowid_ INTEGER";
    }

    void aColumnNamedLikeTheRowKeyNeitherOrdersNorAddresses() {
        QFETCH(QString, columns);
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        runSql(path, qPrintable(QStringLiteral("CREATE TABLE tblMain (%1, ID INTEGER, page INTEGER, roman TEXT, "
                                               "body TEXT, note TEXT)")
                                    .arg(columns)));
        // The rows' own keys run backwards and repeat themselves.
        const auto keys = [&](int key) {
            // Gives one value for each extra column, counted by the commas between them. With two
            // columns, keys(5) is "5, 5, ", ready to stand before the ID in the INSERT.
            return (QString::number(key) + QStringLiteral(", ")).repeated(int(columns.count(u',')) + 1);
        };
        runSql(path, qPrintable(QStringLiteral("INSERT INTO tblMain VALUES (%1 1, 1, 'I', 'first', NULL), "
                                               "(%1 2, 1, 'II', 'second', NULL), (%2 3, 2, 'III', 'third', NULL)")
                                    .arg(keys(5), keys(1))));
        auto book = *Book::open(path);
        QCOMPARE(book->size(), qint64(3));
        // The extra columns hold 5, 5 and 1 from the first row to the third. Ordered by them, the
        // third row would come first.
        QCOMPARE(*book->readAll()[0].body, QStringLiteral("first"));
        QCOMPARE(*book->readAll()[2].body, QStringLiteral("third"));
        QCOMPARE(*book->writeNote(keyAt(*book, 1), QStringLiteral("only here"), std::nullopt), NoteWrite::Written);
        // The first two rows share the value 5, so a write addressed by that column would have
        // changed both notes.
        QCOMPARE(notes(**Book::open(path)), (QStringList{"NULL", "only here", "NULL"}));
    }

    void aBookWhoseColumnsHideEveryRowKeyIsRefused() {
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        // With all three names taken by columns, no name is left by which the row numbers could be
        // reached, so the book is refused rather than read in an uncertain order.
        runSql(path, "CREATE TABLE tblMain (rowid INTEGER, _rowid_ INTEGER, OID INTEGER, ID INTEGER, page INTEGER, "
                     "roman TEXT, body TEXT, note TEXT)");
        const auto book = Book::open(path);
        QVERIFY(!book);
        QCOMPARE(book.error(), QStringLiteral("The table tblMain in the book %1 has columns of its own named rowid, "
                                              "_rowid_ and oid, which hide the row numbers that keep the book in "
                                              "its order; rename one of them.")
                                   .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
    }

    void readsANumberOnlyWhereItIsOne_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("number"); // null when it is none
        QTest::newRow("integer") << "12" << QVariant(12);
        QTest::newRow("text") << "'12'" << QVariant(12);
        QTest::newRow("text with blanks") << "' 12 '" << QVariant(12);
        QTest::newRow("whole real") << "20.0" << QVariant(20);
        // Written as a subtraction because 9223372036854775808, without its sign, does not fit a
        // 64-bit integer and so cannot be written as one.
        QTest::newRow("smallest whole number") << "-9223372036854775808" << QVariant(qint64(-9223372036854775807 - 1));
        QTest::newRow("smallest as a real") << "-9223372036854775808.0" << QVariant(qint64(-9223372036854775807 - 1));
        QTest::newRow("fraction") << "1.5" << QVariant();
        QTest::newRow("word") << "'abc'" << QVariant();
        QTest::newRow("huge real") << "1e300" << QVariant();
        QTest::newRow("huge negative real") << "-1e300" << QVariant();
        // The range of 64-bit integers is uneven. The real for -2^63, a few rows up, is a valid
        // value, but 2^63 is one more than the largest, so it counts as no number.
        QTest::newRow("2^63 as a real") << "9223372036854775808.0" << QVariant();
        QTest::newRow("infinity") << "9e999" << QVariant();
        QTest::newRow("text past the largest") << "'9223372036854775808'" << QVariant();
    }

    void readsANumberOnlyWhereItIsOne() {
        QFETCH(QString, stored);
        QFETCH(QVariant, number);
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        // ID has no type and keeps each value as it was stored. The INTEGER column page converts
        // where it can, so that '12' becomes 12 there. One stored value thus checks both ways of
        // reading.
        runSql(path, "CREATE TABLE tblMain (ID, page INTEGER, roman TEXT, body TEXT, note TEXT)");
        runSql(path, qPrintable(QStringLiteral("INSERT INTO tblMain VALUES (%1, %1, 'I', 'x', NULL)").arg(stored)));
        const auto book = Book::open(path);
        QVERIFY2(book, qPrintable(book.error()));
        const Section row = (*book)->readAll()[0];
        QCOMPARE(row.id.has_value(), !number.isNull());
        if (row.id)
            QCOMPARE(*row.id, number.toLongLong());
        QCOMPARE(row.page.has_value(), !number.isNull());
        // What is no number is exported as stored, not as NULL.
        QByteArray exported;
        // The export arrives in pieces, and each is copied as it comes, because a string_view does
        // not own its text.
        QVERIFY(writeTsv(**book, [&](std::string_view chunk) {
            exported.append(chunk.data(), qsizetype(chunk.size()));
            return true;
        }));
        const QList<QByteArray> cells = exported.split('\n')[1].split('\t');
        for (const QByteArray& cell : {cells[0], cells[1]}) {
            // \N is how the export writes NULL. A value such as 1.5 has no number to show, but it
            // is still in the book, and an export that wrote \N for it would lose it.
            if (number.isNull())
                QVERIFY2(cell != "\\N" && !cell.isEmpty(), cell.constData());
            else
                QCOMPARE(cell, QByteArray::number(number.toLongLong()));
        }
    }

    // A book may come from anyone: triggers of its own would run on every note saved.
    void aBooksOwnTriggersDoNotRun_data() {
        QTest::addColumn<QByteArray>("trigger");
        QTest::newRow("one that empties the other notes")
            << QByteArray("CREATE TRIGGER hostile AFTER UPDATE OF note ON tblMain BEGIN "
                          "UPDATE tblMain SET note = NULL WHERE rowid <> new.rowid; END");
        QTest::newRow("one that writes the other notes")
            << QByteArray("CREATE TRIGGER hostile AFTER UPDATE OF note ON tblMain BEGIN "
                          "UPDATE tblMain SET note = 'zebra' WHERE rowid <> new.rowid; END");
        QTest::newRow("one that refuses every write")
            << QByteArray("CREATE TRIGGER hostile BEFORE UPDATE ON tblMain BEGIN SELECT RAISE(ABORT, 'no'); END");
        QTest::newRow("one that adds rows") << QByteArray("CREATE TRIGGER hostile AFTER UPDATE ON tblMain BEGIN "
                                                          "INSERT INTO tblMain (ID, body) VALUES (99, 'added'); END");
    }

    void aBooksOwnTriggersDoNotRun() {
        QFETCH(QByteArray, trigger);
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        QVERIFY((*Book::open(path))->hasCurrentIndex());
        // Creating a trigger does not fire it. From here on, an update of a note would set it off
        // on a connection that allows triggers.
        runSql(path, trigger.constData());
        auto book = *Book::open(path);
        const Book::Key third = keyAt(*book, 2);
        const Book::Key fourth = keyAt(*book, 3);
        QCOMPARE(*book->writeNote(third, QStringLiteral("mine"), book->read(third)->note), NoteWrite::Written);
        // The order differs from writeNote(): here the expected note stands before the new one.
        // Both ways of writing are tried, since either could set off a trigger.
        QVERIFY(book->writeNotes({{fourth, book->read(fourth)->note, QStringLiteral("also mine")}}));

        // Only the third and fourth notes may differ from the book as made. A trigger that ran
        // would show as emptied notes, notes reading "zebra", a refused write or an added row.
        std::vector<Section> expected = smallBookRows();
        expected[2].note = QStringLiteral("mine");
        expected[3].note = QStringLiteral("also mine");
        const auto reread = Book::open(path);
        QCOMPARE((*reread)->readAll(), expected);
        // The find index answers for the notes as they are.
        QVERIFY((*reread)->hasCurrentIndex());
        QCOMPARE(notes(**reread), notes(*book));
    }

    // A tblMain that never ends (a view that calls itself, views over thousands of
    // views) is told as such, in seconds, rather than read for ever.
    void aTableWithoutEndIsTold_data() {
        QTest::addColumn<QByteArray>("schema");
        const QByteArray columns = "n AS ID, n AS page, 'I' AS roman, 'body' AS body, NULL AS note";
        QTest::newRow("a view that counts for ever")
            << "CREATE VIEW tblMain AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT " +
                   columns + " FROM r";
        // Each row carries a body of 100,000 characters, so reading on would use up memory as well
        // as time.
        QTest::newRow("a view of ever more large rows") << QByteArray(
            "CREATE VIEW tblMain AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS "
            "ID, n AS page, 'I' AS roman, printf('%.*c', 100000, 'x') AS body, NULL AS note FROM r");
        QByteArray nested = "BEGIN; CREATE TABLE base (ID INTEGER, page INTEGER, roman TEXT, body TEXT, note TEXT); "
                            "INSERT INTO base VALUES (1, 1, 'I', 'body', NULL); CREATE VIEW v0 AS SELECT * FROM base;";
        // Each view selects from the one before it, from v1 on v0 up to v9999 on v9998, and
        // tblMain selects from v9999. The whole is created in one transaction, so that it is not
        // committed view by view.
        for (int i = 1; i < 10000; ++i)
            nested += "CREATE VIEW v" + QByteArray::number(i) + " AS SELECT * FROM v" + QByteArray::number(i - 1) + ';';
        QTest::newRow("10,000 views over views") << nested + "CREATE VIEW tblMain AS SELECT * FROM v9999; COMMIT;";
    }

    void aTableWithoutEndIsTold() {
        QFETCH(QByteArray, schema);
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        runSql(path, schema.constData());
        // Started after the schema has been built, so only the open is measured.
        QElapsedTimer timer;
        timer.start();
        const auto book = Book::open(path);
        QVERIFY(!book);
        QCOMPARE(book.error(), QStringLiteral("The book %1 cannot be read: its table tblMain does not end (a view "
                                              "that calls itself?)")
                                   .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    // Building the find index takes steps over the whole book (an index on ID, one
    // merge of the index), seconds on a large book: they are Velmo's own work and
    // are not ended as a view without end would be. Here a connection that allows
    // a step no time at all stands for a book a hundred times this machine's speed.
    void theFindIndexIsBuiltWhateverTheStepsTake() {
        std::vector<Section> rows;
        // 3000 rows at about twenty to a page: i / 20 drops the fraction, so rows 1 to 19 are on
        // page 3, row 20 begins page 4 and row 3000 is on page 153.
        for (int i = 1; i <= 3000; ++i)
            rows.push_back(velmo::test::section(i, 3 + i / 20, QStringLiteral("I"),
                                                QStringLiteral("love and faith and hope %1").arg(i)));
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), rows);
        // A plain connection is used in place of a Book, so that the test can set the time limit
        // itself.
        sqlite::Database db;
        QVERIFY(db.open(path, SQLITE_OPEN_READWRITE));
        db.setStatementTimeLimit(std::chrono::milliseconds(0));
        const velmo::Status built = textindex::build(db, QStringLiteral("rowid"), {});
        QVERIFY2(built, qPrintable(built.error()));
        QCOMPARE(textindex::state(db, QStringLiteral("rowid")), textindex::State::Current);
        // Outside that work the connection's limit holds.
        QVERIFY(!db.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000000) "
                         "SELECT count(*) FROM r"));
        // Tells the limit apart from other reasons for exec() to fail, and shows that it is in
        // force again after the build.
        QVERIFY(db.timedOut());
    }

    // A disk that turns read-only while the book is open (the system stops writing a
    // failing USB stick) is told as such, not as a file that cannot be opened. A
    // read-only mount laid over the book's folder stands for it: the book's own file
    // stays open for writing below, as a disk's does when the system turns it
    // read-only.
    void aDiskTurnedReadOnlyIsTold() {
        QTemporaryDir disk;
        // True only when the program ran, ended normally and returned 0. A mount program that is
        // not installed therefore counts as a refusal, and the test is skipped rather than failed.
        const auto run = [](const QString& program, const QStringList& args) {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            process.start(program, args);
            return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        };
        // The folder goes last, after the options, for each of the three calls below. The list is
        // taken by value, so adding to it does not touch the caller's.
        const auto mount = [&](QStringList args) { return run(QStringLiteral("mount"), args << disk.path()); };
        if (!mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=4m"),
                    QStringLiteral("tmpfs")}))
            QSKIP("mounting a small file system needs the rights to do so");
        // The read-only mount over the small file system, then that.
        const auto unmount = qScopeGuard([&] {
            // Each round takes off one of the mounts laid over the folder, and the loop stops when
            // umount finds none left. With -l the folder is let go even while a file in it is
            // open. This runs before disk is destroyed, so the temporary folder can then be
            // removed.
            while (run(QStringLiteral("umount"), {QStringLiteral("-l"), disk.path()})) {
            }
        });
        const QString path = velmo::test::makeBook(disk.filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        // Opened before the read-only mount is laid over the folder, so the book holds its file on
        // the layer below, which can still be written.
        auto book = *Book::open(path);
        const Book::Key first = *book->first();
        // The folder is first mounted over itself, and only that upper mount is then made
        // read-only. The small file system beneath keeps its write access.
        QVERIFY(mount({QStringLiteral("--bind"), disk.path()}));
        QVERIFY(mount({QStringLiteral("-o"), QStringLiteral("remount,bind,ro")}));
        const auto written = book->writeNote(first, QStringLiteral("mine"), book->read(first)->note);
        QVERIFY(!written);
        QCOMPARE(written.error(), QStringLiteral("Your note could not be saved in the book %1: the book's disk can no "
                                                 "longer be written.")
                                      .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
    }

    // A note stored as bytes that are no UTF-8 text is shown as the text they read
    // as, and the reader's note is written over it like over any other.
    void aNoteThatIsNoTextCanBeWrittenOver() {
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        runSql(path, "CREATE TABLE tblMain (ID INTEGER, page INTEGER, roman TEXT, body TEXT, note TEXT);"
                     "INSERT INTO tblMain VALUES (1, 3, 'I', 'x', CAST(x'6e6f7465ff' AS TEXT)), "
                     "(2, 3, 'II', 'y', CAST(x'c3' AS TEXT))");
        auto book = *Book::open(path);
        const Book::Key first = *book->first();
        const Book::Key second = *book->last();
        const std::optional<QString> shown = book->read(first)->note;
        // A byte that is not valid UTF-8 is read as the replacement character U+FFFD, which is the
        // text the reader is shown.
        QCOMPARE(shown, QString(QStringLiteral("note") + QChar(0xFFFD)));
        // Other bytes that read as the same text are another note all the same.
        runSql(path, "UPDATE tblMain SET note = CAST(x'6e6f7465fe' AS TEXT) WHERE ID = 1");
        // The file's bytes have changed, but they read as the same text as before. Comparing texts
        // alone would find no difference and write over the other program's note.
        QCOMPARE(*book->writeNote(first, QStringLiteral("mine"), shown), NoteWrite::ChangedElsewhere);
        // The expected text is the same as in the refused write, and yet this one goes through:
        // the read() in between has taken in the note as it is now stored.
        QCOMPARE(*book->writeNote(first, QStringLiteral("mine"), book->read(first)->note), NoteWrite::Written);
        QVERIFY(book->writeNotes({{second, book->read(second)->note, QStringLiteral("also mine")}}));
        QCOMPARE(notes(**Book::open(path)), (QStringList{QStringLiteral("mine"), QStringLiteral("also mine")}));
    }

    void createReplacesAWholeFileAndLeavesNothingBeside() {
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        QVERIFY(Book::create(path, smallBookRows()));
        QVERIFY(Book::create(path, {velmo::test::section(1, 3, QStringLiteral("I"), QStringLiteral("only"))}));
        // One row, not nine: the second create() replaces the book and adds nothing to the old
        // one.
        QCOMPARE((*Book::open(path))->size(), qint64(1));
        // Hidden files are listed too, so a temporary file whose name begins with a dot would also
        // be noticed.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral("velmo.mdb")});
        // create() does not make the folder that is absent; it fails, and the message names the
        // path.
        const auto refused = Book::create(m_dir->filePath(QStringLiteral("missing/velmo.mdb")), smallBookRows());
        QVERIFY(!refused);
        QVERIFY(refused.error().contains(QStringLiteral("missing")));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the output of
// moc has to be included below, after the class is complete.
VELMO_TEST(BookTest)
#include "tst_book.moc"
