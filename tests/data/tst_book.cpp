#include "BookFixture.h"
#include "data/Book.h"
#include "data/Sqlite.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sqlite3.h>

using namespace velmo::data;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void runSql(const QString& path, const char* sql) {
    sqlite::Database db;
    QVERIFY(db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    QVERIFY2(db.exec(sql), qPrintable(db.lastError()));
}

} // namespace

using Setup = std::function<void(const QString&)>;
Q_DECLARE_METATYPE(Setup)

class BookTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void refusesWhatIsNoBook_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("no file") << Setup([](const QString&) {}) << "does not exist";
        QTest::newRow("a folder") << Setup([](const QString& p) { QDir().mkpath(p); }) << "is a folder";
        QTest::newRow("empty file") << Setup([](const QString& p) { writeFile(p, {}); }) << "is empty";
        QTest::newRow("text file") << Setup([](const QString& p) { writeFile(p, "ID\tpage\troman\tbody\tnote\n"); })
                                   << "not an SQLite file";
        QTest::newRow("SQLite without tblMain")
            << Setup([](const QString& p) { runSql(p, "CREATE TABLE other (ID INTEGER)"); })
            << "no table named tblMain";
        QTest::newRow("tblMain lacking columns")
            << Setup([](const QString& p) { runSql(p, "CREATE TABLE tblMain (ID INTEGER, roman TEXT, body TEXT)"); })
            << "lacks the columns page, note";
        QTest::newRow("damaged SQLite file") << Setup([](const QString& p) {
            writeFile(p, QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x7f'));
        }) << "is damaged: part of the file is missing or overwritten";
        QTest::newRow("book cut short") << Setup([](const QString& p) {
            velmo::test::makeBook(p, smallBookRows());
            writeFile(p, contents(p).left(3000));
        }) << "is damaged: part of the file is missing or overwritten";
        QTest::newRow("book with its table overwritten") << Setup([](const QString& p) {
            velmo::test::makeBook(p, smallBookRows());
            QByteArray bytes = contents(p);
            bytes.replace(100, 3000, QByteArray(3000, '\xa5'));
            writeFile(p, bytes);
        }) << "is damaged: part of the file is missing or overwritten";
    }

    void saysSoWhenAnotherProgramHoldsTheBook() {
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        const QByteArray before = contents(path);
        sqlite::Database other;
        QVERIFY(other.open(path, SQLITE_OPEN_READWRITE));
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        const auto book = Book::open(path);
        QVERIFY(!book);
        QCOMPARE(book.error(), QStringLiteral("The book %1 cannot be read now: another program is using it. Close "
                                              "that program and try again.")
                                   .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
        QVERIFY(other.exec("ROLLBACK"));
        other.close();
        QCOMPARE(contents(path), before);
        QVERIFY(Book::open(path));
    }

    void refusesWhatIsNoBook() {
        QFETCH(Setup, setup);
        QFETCH(QString, complaint);
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        setup(path);
        const bool existed = QFileInfo::exists(path);
        const QByteArray before = contents(path);
        const auto book = Book::open(path);
        QVERIFY(!book);
        QVERIFY2(book.error().contains(QDir::toNativeSeparators(path)), qPrintable(book.error()));
        QVERIFY2(book.error().contains(complaint), qPrintable(book.error()));
        QCOMPARE(QFileInfo::exists(path), existed);
        QCOMPARE(contents(path), before);
        // Nothing beside it either (no journal, no new file).
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), existed ? 1 : 0);
    }

    void readsColumnsOfAnyCaseInStoredOrder() {
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        runSql(path, "CREATE TABLE TBLMAIN (Note TEXT, extra TEXT, BODY TEXT, Roman TEXT, PAGE INTEGER, id INTEGER)");
        runSql(path, "INSERT INTO TBLMAIN VALUES ('n30', 'x', 'thirty', 'XXX', 30, 30),"
                     "(NULL, 'x', 'ten', '', '10', 10), ('', NULL, NULL, NULL, 20.0, NULL)");
        const auto book = Book::open(path);
        QVERIFY2(book, qPrintable(book.error()));
        const auto& b = **book;
        QCOMPARE(b.size(), 3);
        QCOMPARE(b.row(0),
                 velmo::test::section(30, 30, QStringLiteral("XXX"), QStringLiteral("thirty"), QStringLiteral("n30")));
        QCOMPARE(b.row(1), velmo::test::section(10, 10, QString(), QStringLiteral("ten")));
        QVERIFY(!b.row(2).id && !b.row(2).roman && !b.row(2).body);
        QCOMPARE(*b.row(2).page, 20);
        QCOMPARE(*b.row(2).note, QString());
        QVERIFY(!b.isReadOnly());
    }

    void keepsTextsAsWritten() {
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        auto rows = smallBookRows();
        rows[0].body = QStringLiteral("Crème brûlée — “quoted” … €\r\n\tline two \\ end");
        QVERIFY(Book::create(path, rows));
        const auto book = Book::open(path);
        QVERIFY(book);
        QCOMPARE((*book)->rows(), rows);
    }

    void writesANoteAtOnce() {
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        auto book = *Book::open(path);
        QVERIFY(book->writeNote(2, QStringLiteral("kept")));
        QCOMPARE(*book->row(2).note, QStringLiteral("kept"));
        // Another reader of the file sees it while the book is still open.
        QCOMPARE(*(*Book::open(path))->row(2).note, QStringLiteral("kept"));
        QVERIFY(book->writeNote(2, std::nullopt));
        QVERIFY(!(*Book::open(path))->row(2).note);
        QVERIFY(!book->writeNote(99, QStringLiteral("nowhere")));
    }

    void aReadOnlyFileOpensForReading() {
        const QString path = velmo::test::makeBook(m_dir->filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QByteArray before = contents(path);
        auto book = Book::open(path);
        QVERIFY(book);
        QVERIFY((*book)->isReadOnly());
        QCOMPARE((*book)->size(), 8);
        const auto written = (*book)->writeNote(0, QStringLiteral("no"));
        QVERIFY(!written);
        QCOMPARE(written.error(), QStringLiteral("Your note could not be saved in the book %1: the file is read-only.")
                                      .arg(u'"' + QDir::toNativeSeparators(path) + u'"'));
        QVERIFY(!(*book)->row(0).note);
        QCOMPARE(contents(path), before);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void createReplacesAWholeFileAndLeavesNothingBeside() {
        const QString path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        QVERIFY(Book::create(path, smallBookRows()));
        QVERIFY(Book::create(path, {velmo::test::section(1, 3, QStringLiteral("I"), QStringLiteral("only"))}));
        QCOMPARE((*Book::open(path))->size(), 1);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral("velmo.mdb")});
        const auto refused = Book::create(m_dir->filePath(QStringLiteral("missing/velmo.mdb")), smallBookRows());
        QVERIFY(!refused);
        QVERIFY(refused.error().contains(QStringLiteral("missing")));
    }
};

VELMO_TEST(BookTest)
#include "tst_book.moc"
