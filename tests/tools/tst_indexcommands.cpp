// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Book.h"
#include "support/TestRegistry.h"
#include "tools/VelmoBookRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

using namespace velmo::test::velmobook;

// Checks how velmo-book builds, checks and rebuilds the find index of a book. The tests make a
// book by import or by plain SQL, change it behind the program's back through SQLite, run the
// program, and judge it by its exit status, its output and the bytes of the file. The SQL helpers
// close their connection before they return, so that no handle of the test is open on the book
// while the program works on it. The order within a test matters: a find may build the index anew,
// so whatever is to be seen of a damaged one is checked before it.
QString smallBook() {
    return QStringLiteral(VELMO_TEST_DATA "/tools/small-book.tsv");
}

// SQL as another program runs it, its triggers on or off.
void runSql(const QString& path, const QString& sql, bool triggers = true) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The switch holds for this connection alone. With triggers off, the book's own triggers do
    // not see the change.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers ? 1 : 0, nullptr);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // Copied before sqlite3_free() releases the text; after a success error is null, and freeing
    // null does nothing.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked last, since a failing QVERIFY2 returns at once and would leave the connection open.
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// Reads one number from the book over a read-only connection, so that asking cannot change the
// file. Gives -1 when there is no row to read, which cannot be mistaken for a count of 0.
qint64 pragma(const QString& path, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (QByteArray("PRAGMA ") + name).constData(), -1, &s, nullptr);
    const qint64 value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

// Hashes the whole file: equal digests before and after a run mean that the run left the content
// as it was.
QByteArray digest(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A book of many sections, as an earlier version made it: no find index, and no
// pages given back to the file system.
void makeOldBook(const QString& path, int sections) {
    // The recursive query counts from 1 to the number of sections. With whole-number division ID
    // 2999 comes to page 299, and its body begins "In the beginning 2999 was the word". The 24
    // random bytes end each body with 48 hex digits of its own, which makes an index over the
    // bodies large.
    runSql(path, QStringLiteral("CREATE TABLE tblMain (ID INTEGER, page INTEGER, roman TEXT, body TEXT, note TEXT);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO tblMain SELECT i, i / 10, NULL, 'In the beginning ' || i || ' was the "
                                "word ' || hex(randomblob(24)), NULL FROM n;")
                     .arg(sections));
}

} // namespace

class IndexCommandsTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db;

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // Only a path so far: each test puts its own file there.
        m_db = m_dir->filePath(QStringLiteral("velmo.mdb"));
    }

    // The import builds the index: the book finds through it at its first open, and
    // keeps no free pages.
    void anImportedBookHasItsIndexAtOnce() {
        QCOMPARE(velmoBook({QStringLiteral("import"), smallBook(), m_db}).status, 0);
        QCOMPARE(pragma(m_db, "freelist_count"), 0);
        // With buildIndex off, opening the book does not make up for a missing index, so the one
        // found next is the import's.
        const auto book = velmo::data::Book::open(m_db, {.buildIndex = false, .progress = {}});
        QVERIFY(book);
        QVERIFY((*book)->hasCurrentIndex());
        const Run checked = velmoBook({QStringLiteral("check"), m_db});
        QCOMPARE(checked.status, 0);
        QCOMPARE(checked.out, QByteArray("The find index agrees with the book (9 sections).\n"));
    }

    void checkSaysWhatDiffers_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("triggers");
        QTest::addColumn<QStringList>("told"); // lines of the output, each found in it
        // In FTS5 this insert is a command, not a row: it empties the index while its table stays,
        // so even section 1 has no entry.
        QTest::newRow("emptied behind its back")
            << "INSERT INTO velmoBody (velmoBody) VALUES ('delete-all')" << false
            << QStringList{"the find index counts other texts than it was left with",
                           "section ID 1 (row 1): the find index does not hold its body as the book does"};
        // No trigger marks this change, yet the check must still notice that the book was written
        // since.
        QTest::newRow("a body changed with triggers off")
            << "UPDATE tblMain SET body = 'a zebra crossed' WHERE ID = 5" << false
            << QStringList{"the book was written after the find index was last brought up to date",
                           "section ID 5 (row 5): the find index does not hold its body as the book does"};
        // The opposite case: the index holds a word for row 4 that the body lacks.
        QTest::newRow("an entry beyond its text")
            << "INSERT INTO velmoBody (rowid, folded) VALUES (4, 'zebra')" << false
            << QStringList{"section ID 4 (row 4): the find index does not hold its body as the book does"};
        QTest::newRow("a note changed with triggers on")
            << "UPDATE tblMain SET note = 'a zebra crossed' WHERE ID = 2" << true
            << QStringList{"the find index is marked stale",
                           "section ID 2 (row 2): the find index does not hold its note as the book does"};
        // The other tables of the index stay, which makes it incomplete; the next case drops those
        // as well, with the triggers and indexes, and is told as no index at all.
        QTest::newRow("half of it dropped")
            << "DROP TABLE velmoBody; DROP TABLE velmoNote" << true << QStringList{"the find index is incomplete"};
        QTest::newRow("no index") << "DROP TABLE velmoBody; DROP TABLE velmoNote; DROP TABLE velmoFindState; "
                                     "DROP TABLE velmoFindPending; DROP TRIGGER velmoFindInsert; "
                                     "DROP TRIGGER velmoFindDelete; DROP TRIGGER velmoFindUpdate; "
                                     "DROP INDEX velmoFindID; DROP INDEX velmoFindPage; DROP INDEX velmoRoman"
                                  << true << QStringList{"the book has no find index"};
    }
    void checkSaysWhatDiffers() {
        QFETCH(QString, change);
        QFETCH(bool, triggers);
        QFETCH(QStringList, told);
        QCOMPARE(velmoBook({QStringLiteral("import"), smallBook(), m_db}).status, 0);
        runSql(m_db, change, triggers);
        // Taken after the change, so that a difference later could only come from the check.
        const QByteArray before = digest(m_db);
        const Run checked = velmoBook({QStringLiteral("check"), m_db});
        QCOMPARE(checked.status, 1);
        for (const QString& line : told)
            QVERIFY2(checked.out.contains(line.toUtf8()), checked.out.constData());
        QCOMPARE(digest(m_db), before); // the check only reads
        // The next find builds the index anew, and the check is content.
        QVERIFY(velmoBook({QStringLiteral("find"), m_db, QStringLiteral("love")}).status <= 1);
        QCOMPARE(velmoBook({QStringLiteral("check"), m_db}).status, 0);
    }

    void checkOfNoBookFails() {
        // The copy is the tab-separated source under a book's name: a file that exists but is no
        // database.
        QFile::copy(smallBook(), m_db);
        const Run checked = velmoBook({QStringLiteral("check"), m_db});
        // Status 2 tells a failed check from status 1, an index that differs.
        QCOMPARE(checked.status, 2);
        QVERIFY(!checked.err.isEmpty());
    }

    // A build that fills the disk is undone: nothing of it stays, no journal, the
    // reader is told once, and it is not tried again until the book changes.
    void aBuildOnAFullDiskIsUndoneAndNotRetried_data() {
        QTest::addColumn<bool>("imported"); // a book velmo-book import made gives freed pages back
        QTest::newRow("made by an earlier version") << false;
        QTest::newRow("made by import, its index dropped") << true;
    }
    void aBuildOnAFullDiskIsUndoneAndNotRetried() {
        QFETCH(bool, imported);
        if (imported) {
            const QString tsv = m_dir->filePath(QStringLiteral("book.tsv"));
            makeOldBook(m_dir->filePath(QStringLiteral("old.mdb")), 3000);
            // Export and import turn the SQL-made book into one of the same sections that the
            // program itself has made.
            const Run exported = velmoBook({QStringLiteral("export"), m_dir->filePath(QStringLiteral("old.mdb"))});
            QFile out(tsv);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(exported.out);
            // QFile buffers what is written; closing it puts the whole text on the disk before the
            // import reads it.
            out.close();
            QCOMPARE(velmoBook({QStringLiteral("import"), tsv, m_db}).status, 0);
            // Without the vacuum the dropped tables' pages would stay in the file as free pages,
            // and a new index could fill them without the file growing to its limit.
            runSql(m_db, QStringLiteral("DROP TABLE velmoBody; DROP TABLE velmoNote; DROP TABLE velmoFindState; "
                                        "DROP TABLE velmoFindPending; PRAGMA incremental_vacuum;"));
        } else {
            makeOldBook(m_db, 3000);
        }
        const qint64 size = QFileInfo(m_db).size();
        // Room for 64 KiB more, too little for the index: the random words alone come to 3000 × 48
        // = 144,000 bytes.
        const qint64 limit = size + 64 * 1024;
        // The number stands between two words of the body, so the text is found in section 2999
        // alone.
        const QStringList find{QStringLiteral("find"), m_db, QStringLiteral("beginning 2999 was")};
        const qint64 room = QStorageInfo(m_dir->path()).bytesAvailable();
        const Run full = velmoBookWithFileLimit(limit, find);
        QCOMPARE(full.status, 0); // found all the same, through the column
        QCOMPARE(full.out, QByteArray("2999\n"));
        QVERIFY2(full.err.contains(QStringLiteral("finds will be slower until there is room on the disk")),
                 qPrintable(full.err));
        QVERIFY(!QFileInfo::exists(m_db + QStringLiteral("-journal")));
        // An imported book gives the pages of the undone build back and ends within 8 KiB of its
        // old size; the other may keep them, up to the limit.
        QVERIFY(QFileInfo(m_db).size() <= (imported ? size + 8 * 1024 : limit));
        QCOMPARE(velmoBook({QStringLiteral("check"), m_db}).status, 1);

        // Told once: the next open, on a disk no emptier, neither builds nor tells. (Other programs on
        // the machine may free room meanwhile; the build is then rightly tried again.)
        const QByteArray before = digest(m_db);
        const Run again = velmoBookWithFileLimit(limit, find);
        QCOMPARE(again.status, 0);
        QCOMPARE(again.out, QByteArray("2999\n"));
        // The two checks are left out once 8 MiB or more has become free since the first run.
        if (QStorageInfo(m_dir->path()).bytesAvailable() < room + 8 * 1024 * 1024) {
            QVERIFY2(!again.err.contains(QStringLiteral("slower")), qPrintable(again.err));
            QCOMPARE(digest(m_db), before);
        }

        // A changed book is tried again, and with room it gains its index.
        runSql(m_db, QStringLiteral("UPDATE tblMain SET note = 'changed' WHERE ID = 1"));
        // This run has no file limit, so the build can finish.
        QCOMPARE(velmoBook(find).out, QByteArray("2999\n"));
        // The check only reads, so status 0 shows that the find before it built the index.
        QCOMPARE(velmoBook({QStringLiteral("check"), m_db}).status, 0);
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same file.
VELMO_TEST(IndexCommandsTest)
#include "tst_indexcommands.moc"
