// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "data/finding/BookCursor.h"
#include "data/finding/FindEngine.h"
#include "data/finding/IndexBuilder.h"
#include "data/finding/TextIndex.h"
#include "data/store/Sqlite.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <set>
#include <thread>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmo::data;

namespace {

using Ids = QList<qint64>;

// The IDs of the rows that satisfy criterion, asked row by row of the stored
// book: the answer every find must give.
Ids byRow(const Book& book, const Criterion& criterion) {
    Ids ids;
    for (const Section& row : book.readAll()) {
        if (criterion.matches(row))
            ids << *row.id;
    }
    return ids;
}

Ids found(Book& book, const Criterion& criterion) {
    Ids ids;
    const auto read =
        book.findEngine().forEach(criterion, [&](qint64, const StoredRow& row) { ids << *row.number(Field::ID); });
    if (!read)
        QTest::qFail(qPrintable(read.error()), __FILE__, __LINE__);
    return ids;
}

// The same rows one find at a time, forward from the first and backward from the last.
std::pair<Ids, Ids> stepped(Book& book, const Criterion& criterion) {
    Ids forward, backward;
    FindEngine& finds = book.findEngine();
    for (auto key = finds.find(criterion, std::nullopt, FindEngine::Direction::Forward); key;
         key = finds.find(criterion, key, FindEngine::Direction::Forward))
        forward << *book.read(*key)->id;
    for (auto key = finds.find(criterion, std::nullopt, FindEngine::Direction::Backward); key;
         key = finds.find(criterion, key, FindEngine::Direction::Backward))
        backward.prepend(*book.read(*key)->id);
    return {forward, backward};
}

void runSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

// SQL as another program runs it with its triggers off, which the index's triggers
// then cannot see.
void runSqlWithoutTriggers(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

const Book::Options kNoBuild{.buildIndex = false, .progress = {}};

// A book of sections enough for a build of several steps.
std::vector<Section> manyRows(int count) {
    std::vector<Section> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(
            velmo::test::section(i, i / 20, i % 50 == 0 ? QStringLiteral("L%1").arg(i / 50) : QString(),
                                 QStringLiteral("Verse %1 of the long book, with love and fire %2").arg(i).arg(i * 7)));
    return rows;
}

bool hasIndexTables(const QString& path) {
    sqlite::Database db;
    db.open(path, SQLITE_OPEN_READONLY);
    sqlite::Statement s(db, "SELECT count(*) FROM sqlite_master WHERE name = 'velmoBody'");
    return s.step() == SQLITE_ROW && s.integer(0) == 1;
}

// Letters whose folding is easy to get wrong: É/é, ß and ẞ, the micro sign and
// Greek mu, final and plain sigma, the long s, the Kelvin sign; blanks and the
// pattern characters themselves as text.
const QString kAlphabet = QStringLiteral("aAeEéÉsSßẞµμΜςσΣſkKK lov?*#[]!-0 1.");

QString randomText(QRandomGenerator& random, int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += kAlphabet[random.bounded(kAlphabet.size())];
    return text;
}

// Another case or folding of a letter, where it has one: what a reader may type
// for the letter the book holds.
QChar anotherForm(QRandomGenerator& random, QChar c) {
    static const QStringList forms{"aA", "eE", "éÉ", "sSſ", "ßẞ", "µμΜ", "ςσΣ", "kKK"};
    for (const QString& group : forms) {
        if (group.contains(c))
            return group[random.bounded(group.size())];
    }
    return c;
}

// A pattern: mostly a piece of a stored text in other cases or foldings, with
// wildcards in and around it, so that it often matches; else random letters.
QString randomPattern(QRandomGenerator& random, const std::vector<Section>& rows) {
    static const QStringList wildcards{"*", "?", "#", "[a-e]", "[!s]", "[é]", "[Σ]"};
    QString piece;
    const Section& row = rows[std::size_t(random.bounded(int(rows.size())))];
    if (random.bounded(4) && row.body && row.body->size() > 3) {
        const int length = random.bounded(3, std::min<int>(10, int(row.body->size())));
        piece = row.body->mid(random.bounded(int(row.body->size()) - length + 1), length);
        for (QChar& c : piece)
            c = anotherForm(random, c);
        if (random.bounded(3) == 0)
            piece[random.bounded(int(piece.size()))] = u'?';
        if (random.bounded(4) == 0)
            piece.insert(random.bounded(int(piece.size())), wildcards[random.bounded(wildcards.size())]);
    } else {
        piece = randomText(random, random.bounded(1, 6)) + wildcards[random.bounded(wildcards.size())] +
                randomText(random, random.bounded(0, 4));
    }
    return (random.bounded(4) ? QStringLiteral("*") : QString()) + piece +
           (random.bounded(4) ? QStringLiteral("*") : QString());
}

} // namespace

class FindEngineTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void narrowingByTheIndexFindsWhatAPlainScanFinds() {
        // Texts and patterns drawn from the same few letters, so that runs of three
        // recur; the same rows in a book with the index and one read column by column.
        QRandomGenerator random(13);
        std::vector<Section> rows;
        for (int i = 1; i <= 400; ++i) {
            std::optional<QString> note;
            if (random.bounded(3) == 0)
                note = randomText(random, random.bounded(0, 20));
            rows.push_back(velmo::test::section(i, i / 10, QString(), randomText(random, random.bounded(0, 40)), note));
        }
        rows[7].body.reset();
        const QString indexed = velmo::test::makeBook(path("indexed.mdb"), rows);
        const QString plain = velmo::test::makeBook(path("plain.mdb"), rows);
        auto withIndex = *Book::open(indexed);
        auto withoutIndex = *Book::open(plain, Book::Options{.buildIndex = false, .progress = {}});
        QVERIFY(withIndex->hasCurrentIndex());
        QVERIFY(!withoutIndex->hasCurrentIndex());

        int narrowed = 0;
        int nonEmpty = 0;
        for (int round = 0; round < 600; ++round) {
            const Field field = random.bounded(4) == 0 ? Field::Note : Field::Body;
            Criterion criterion = Criterion::like(field, randomPattern(random, rows));
            if (round % 5 == 0) {
                const Connector connector = random.bounded(2) ? Connector::And : Connector::Or;
                const Field other = random.bounded(2) ? Field::Note : Field::Body;
                criterion = Criterion::chain(
                    criterion, {{connector, Criterion::like(other, randomPattern(random, rows))},
                                {Connector::And, Criterion::like(Field::Body, randomPattern(random, rows))}});
            }
            const Ids expected = byRow(*withIndex, criterion);
            narrowed += textindex::narrowingFor(withIndex->database(), criterion).has_value();
            nonEmpty += !expected.isEmpty();
            QCOMPARE(found(*withIndex, criterion), expected);
            QCOMPARE(found(*withoutIndex, criterion), expected);
            const auto [forward, backward] = stepped(*withIndex, criterion);
            QCOMPARE(forward, expected);
            QCOMPARE(backward, expected);
        }
        // The comparison means something only where the index was asked and found rows.
        QVERIFY2(narrowed > 200, qPrintable(QString::number(narrowed)));
        QVERIFY2(nonEmpty > 100, qPrintable(QString::number(nonEmpty)));
    }

    void aTextInMostRowsIsFoundAsAPlainScanFindsIt_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("orNote");
        // The column is read once the index gives many rows; a text common in one
        // part of the book alone, or rare, keeps to the index.
        QTest::newRow("in most rows") << "*and*" << false;
        QTest::newRow("after a character not a-z") << "*[!a-z]and*" << false;
        QTest::newRow("common in one part alone") << "*lord*" << false;
        QTest::newRow("rare") << "*rare*" << false;
        QTest::newRow("in the body or the note") << "*and*" << true;
    }

    void aTextInMostRowsIsFoundAsAPlainScanFindsIt() {
        QFETCH(QString, pattern);
        QFETCH(bool, orNote);
        std::vector<Section> rows;
        for (int i = 1; i <= 3000; ++i) {
            QString body =
                i % 5 ? QStringLiteral("Verse %1 and so on").arg(i) : QStringLiteral("Verse %1 alone").arg(i);
            if (i >= 1200 && i < 1500)
                body += QStringLiteral(", the LORD");
            if (i % 700 == 0)
                body += QStringLiteral(", rare");
            rows.push_back(velmo::test::section(i, i / 20, QString(), body,
                                                i % 3 ? std::nullopt : std::optional<QString>(QStringLiteral("band"))));
        }
        auto indexed = *Book::open(velmo::test::makeBook(path("indexed.mdb"), rows));
        auto plain = *Book::open(velmo::test::makeBook(path("plain.mdb"), rows), kNoBuild);
        QVERIFY(indexed->hasCurrentIndex());
        Criterion criterion = Criterion::like(Field::Body, pattern);
        if (orNote)
            criterion = Criterion::chain(criterion, {{Connector::Or, Criterion::like(Field::Note, pattern)}});
        QVERIFY(textindex::narrowingFor(indexed->database(), criterion));

        const Ids expected = byRow(*indexed, criterion);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(found(*indexed, criterion), expected);
        QCOMPARE(found(*plain, criterion), expected);
        // Taken up after a row half way, and left after a few hundred rows.
        std::vector<qint64> keys;
        QVERIFY(indexed->findEngine().forEach(criterion, [&](qint64 key, const StoredRow&) { keys.push_back(key); }));
        const auto half = qsizetype(keys.size() / 2);
        Ids rest;
        QVERIFY(
            indexed->findEngine().forEachAfter(criterion, keys[std::size_t(half)], [&](qint64, const StoredRow& row) {
                rest << *row.number(Field::ID);
                return true;
            }));
        QCOMPARE(rest, expected.mid(half + 1));
        Ids first;
        QVERIFY(indexed->findEngine().forEachAfter(criterion, std::nullopt, [&](qint64, const StoredRow& row) {
            first << *row.number(Field::ID);
            return first.size() < 700;
        }));
        QCOMPARE(first, expected.first(std::min<qsizetype>(700, expected.size())));
    }

    // A long column is read in slices of 4096 keys by threads of their own: rows
    // at the slices' edges, a read taken up inside a slice and one left early give
    // what a single read gives, IDs (not the keys) as stored.
    void aColumnReadInSlicesFindsWhatOneReadFinds_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<int>("taken"); // rows visited before the read is left; 0 for all
        QTest::newRow("at the slices' edges") << "*e?ge*" << qint64(-1) << 0;
        QTest::newRow("after a key inside a slice") << "*e?ge*" << qint64(4096) << 0;
        QTest::newRow("after the last key of the first slice") << "*e?ge*" << qint64(4097) << 0;
        QTest::newRow("left after three rows") << "*e?ge*" << qint64(-1) << 3;
        QTest::newRow("every row") << "*v?rse*" << qint64(-1) << 0;
        QTest::newRow("every row, left in the third slice") << "*v?rse*" << qint64(-1) << 9000;
        QTest::newRow("in the note") << "*n?te*" << qint64(-1) << 0;
        QTest::newRow("no row") << "*z?zq*" << qint64(-1) << 0;
    }

    void aColumnReadInSlicesFindsWhatOneReadFinds() {
        QFETCH(QString, pattern);
        QFETCH(qint64, after);
        QFETCH(int, taken);
        std::vector<Section> rows;
        const std::set<int> edges{1, 4096, 4097, 4098, 8192, 8193, 8194, 12289, 13000};
        for (int i = 1; i <= 13000; ++i)
            rows.push_back(velmo::test::section(
                2 * i + 1, i / 20, QString(), QStringLiteral("Verse %1%2").arg(i).arg(edges.count(i) ? " edge" : ""),
                i % 1000 == 0 ? std::optional<QString>(QStringLiteral("note %1").arg(i)) : std::nullopt));
        auto book = *Book::open(velmo::test::makeBook(path("velmo.mdb"), rows), kNoBuild);
        const Field field = pattern.contains(u'n') ? Field::Note : Field::Body;
        const Criterion criterion = Criterion::like(field, pattern);
        Ids expected;
        for (const Section& row : book->readAll()) {
            if ((after < 0 || *row.id > 2 * after + 1) && criterion.matches(row))
                expected << *row.id;
        }
        if (taken)
            expected = expected.first(std::min<qsizetype>(taken, expected.size()));
        Ids ids;
        std::vector<qint64> keys;
        QVERIFY(book->findEngine().forEachAfter(criterion, after < 0 ? std::nullopt : std::optional<qint64>(after),
                                                [&](qint64 key, const StoredRow& row) {
                                                    ids << *row.number(Field::ID);
                                                    keys.push_back(key);
                                                    return !taken || ids.size() < taken;
                                                }));
        QCOMPARE(ids, expected);
        for (std::size_t i = 0; i < keys.size(); ++i)
            QCOMPARE(keys[i] * 2 + 1, ids[qsizetype(i)]);
    }

    // While another program holds the book for a write it has not committed, the
    // slices read the book as it was; while it writes the file, the read waits and
    // fails as a single read does.
    void aColumnReadInSlicesReadsOneStateOfTheBook() {
        std::vector<Section> rows;
        for (int i = 1; i <= 13000; ++i)
            rows.push_back(velmo::test::section(i, 1, QString(), QStringLiteral("Verse %1").arg(i)));
        const QString file = velmo::test::makeBook(path("velmo.mdb"), rows);
        auto book = *Book::open(file, kNoBuild);
        const Criterion edge = Criterion::like(Field::Body, QStringLiteral("*e?ge*"));
        sqlite::Database other;
        QVERIFY(other.open(file, SQLITE_OPEN_READWRITE));
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        QVERIFY(other.exec("UPDATE tblMain SET body = 'edge' WHERE rowid IN (2, 5000, 12000)"));
        QCOMPARE(found(*book, edge), Ids{});
        QVERIFY(other.exec("COMMIT"));
        QCOMPARE(found(*book, edge), (Ids{2, 5000, 12000}));

        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        const auto read = book->findEngine().forEach(edge, [](qint64, const StoredRow&) {});
        QVERIFY(!read);
        QVERIFY2(read.error().contains(QStringLiteral("another program is using it")), qPrintable(read.error()));
        QVERIFY(other.exec("ROLLBACK"));
        QCOMPARE(found(*book, edge), (Ids{2, 5000, 12000}));
    }

    void theShareOfRowsTheIndexGivesIsToldFromASample_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("most");
        QTest::newRow("in four rows of five") << "*and*" << qint64(1) << qint64(3000) << 0.7 << 0.9;
        QTest::newRow("in one part alone, over the book") << "*lord*" << qint64(1) << qint64(3000) << 0.0 << 0.3;
        QTest::newRow("in one part alone, over that part") << "*lord*" << qint64(1200) << qint64(1499) << 1.0 << 1.0;
        QTest::newRow("in no row") << "*zzzq*" << qint64(1) << qint64(3000) << 0.0 << 0.0;
        QTest::newRow("beyond the last key") << "*and*" << qint64(5000) << qint64(9000) << 0.0 << 0.0;
        QTest::newRow("no keys") << "*and*" << qint64(10) << qint64(9) << 0.0 << 0.0;
        QTest::newRow("keys of all qint64")
            << "*and*" << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max() << 0.0 << 0.1;
    }

    void theShareOfRowsTheIndexGivesIsToldFromASample() {
        QFETCH(QString, pattern);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        QFETCH(double, least);
        QFETCH(double, most);
        std::vector<Section> rows;
        for (int i = 1; i <= 3000; ++i)
            rows.push_back(velmo::test::section(i, 1, QString(),
                                                QStringLiteral("Verse %1 %2%3")
                                                    .arg(i)
                                                    .arg(i % 5 ? QStringLiteral("and") : QString())
                                                    .arg(i >= 1200 && i < 1500 ? QStringLiteral(" lord") : QString())));
        auto book = *Book::open(velmo::test::makeBook(path("velmo.mdb"), rows));
        const auto narrowing = textindex::narrowingFor(book->database(), Criterion::like(Field::Body, pattern));
        QVERIFY(narrowing);
        const auto share = textindex::sampledShare(book->database(), *narrowing, low, high);
        QVERIFY(share);
        QVERIFY2(*share >= least && *share <= most, qPrintable(QString::number(*share)));
    }

    void foldedLettersAreFoundThroughTheIndex_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("É finds é") << "CAFÉ NOIR"
                                   << "*café*" << true;
        QTest::newRow("é finds É") << "café noir"
                                   << "*CAFÉ*" << true;
        QTest::newRow("ẞ folds to ß") << "STRAẞE"
                                      << "*straße*" << true;
        QTest::newRow("ß is not ss") << "STRASSE"
                                     << "*straße*" << false;
        QTest::newRow("the micro sign is mu") << "5 µmol"
                                              << "*μmol*" << true;
        QTest::newRow("final sigma is sigma") << "ΛΟΓΟΣ λογος"
                                              << "*ογοσ λ*" << true;
        QTest::newRow("the long s is s") << "the ſun"
                                         << "*sun*" << true;
        QTest::newRow("the Kelvin sign is k") << "300 K here"
                                              << "*0 k h*" << true;
        // A "#" asks the index for the rows holding a digit, the last two characters too.
        QTest::newRow("a digit last") << "Psalm 7"
                                      << "*#" << true;
        QTest::newRow("a digit alone") << "7"
                                       << "#" << true;
        QTest::newRow("no digit") << "seventy"
                                  << "*#*" << false;
    }

    void foldedLettersAreFoundThroughTheIndex() {
        QFETCH(QString, body);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        const Criterion criterion = Criterion::like(Field::Body, pattern);
        auto book = *Book::open(
            velmo::test::makeBook(path("velmo.mdb"), {velmo::test::section(1, 1, QString(), QStringLiteral("nothing")),
                                                      velmo::test::section(2, 1, QString(), body)}));
        QVERIFY(book->hasCurrentIndex());
        QVERIFY(textindex::narrowingFor(book->database(), criterion));
        QCOMPARE(found(*book, criterion), matches ? Ids{2} : Ids{});
        QCOMPARE(byRow(*book, criterion), matches ? Ids{2} : Ids{});
    }

    void numbersAreLookedUpAsTheyRead_data() {
        QTest::addColumn<QString>("pageType");
        QTest::addColumn<bool>("lookedUp"); // through the column's SQL index
        QTest::newRow("an INTEGER column") << "INTEGER" << true;
        QTest::newRow("a column that keeps text as text") << "" << false;
    }

    void numbersAreLookedUpAsTheyRead() {
        QFETCH(QString, pageType);
        QFETCH(bool, lookedUp);
        const QString file = path("velmo.mdb");
        runSql(file, qPrintable(QStringLiteral("CREATE TABLE tblMain (ID INTEGER, page %1, roman TEXT, body TEXT, "
                                               "note TEXT)")
                                    .arg(pageType)));
        // Pages as numbers, a whole real, a fraction, NULL and, where the column keeps
        // it, a text that reads as a number; IDs repeat.
        runSql(file, "INSERT INTO tblMain VALUES (1, 12, 'I', 'a', NULL), (2, 12.0, NULL, 'b', NULL), "
                     "(3, 12.5, NULL, 'c', NULL), (2, NULL, NULL, 'd', NULL), (5, ' 12 ', NULL, 'e', NULL), "
                     "(6, 13, NULL, 'f', NULL), (2, 12, NULL, 'g', NULL)");
        auto book = *Book::open(file);
        QVERIFY(book->hasCurrentIndex());
        for (const double number : {12.0, 13.0, 12.5, 2.0, 99.0}) {
            for (const Field field : {Field::Page, Field::ID}) {
                const Criterion criterion = Criterion::numberEquals(field, number);
                const bool asked = textindex::narrowingFor(book->database(), criterion).has_value();
                QCOMPARE(asked, number != 12.5 && (field == Field::ID || lookedUp));
                QCOMPARE(found(*book, criterion), byRow(*book, criterion));
                const auto [forward, backward] = stepped(*book, criterion);
                QCOMPARE(forward, byRow(*book, criterion));
                QCOMPARE(backward, byRow(*book, criterion));
            }
        }
        QCOMPARE(byRow(*book, Criterion::numberEquals(Field::Page, 12)), (Ids{1, 2, 5, 2}));
    }

    void aNoteWrittenIsFoundThroughTheIndexAtOnce() {
        const QString file = velmo::test::makeBook(path("velmo.mdb"), smallBookRows());
        BookCursor cursor;
        cursor.setDatabasePath(file);
        QVERIFY(cursor.open());
        QVERIFY(cursor.book()->hasCurrentIndex());
        const Criterion zebra = Criterion::like(Field::Note, QStringLiteral("*zebra*"));
        const Criterion love = Criterion::like(Field::Note, QStringLiteral("*with love*"));
        QVERIFY(!cursor.findFirst(zebra));
        cursor.moveLast();
        cursor.editNote(QStringLiteral("A ZEBRA crossed"));
        QVERIFY(cursor.findFirst(zebra)); // the find writes the note first
        QCOMPARE(*cursor.current()->id, 8);
        // A note changed away is no longer found, the old text neither.
        QVERIFY(cursor.findFirst(love));
        QCOMPARE(*cursor.current()->id, 7);
        cursor.editNote(QStringLiteral("plain"));
        cursor.moveFirst();
        QVERIFY(!cursor.findFirst(love));
        // Through the index, and a second reader of the file as well.
        QVERIFY(cursor.book()->hasCurrentIndex());
        auto other = *Book::open(file);
        QCOMPARE(found(*other, zebra), Ids{8});
        QCOMPARE(found(*other, love), Ids{});
        QCOMPARE(found(*other, Criterion::like(Field::Note, QStringLiteral("*plain*"))), Ids{7});
    }

    void aNoteIsSavedWhenTheIndexCannotTakeIt_data() {
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("entries overwritten") << QByteArray("UPDATE velmoNote_data SET block = zeroblob(length(block)) "
                                                           "WHERE id > 1");
        QTest::newRow("a format it does not know") << QByteArray("UPDATE velmoNote_config SET v = 99 "
                                                                 "WHERE k = 'version'");
    }

    void aNoteIsSavedWhenTheIndexCannotTakeIt() {
        QFETCH(QByteArray, damage);
        const QString file = velmo::test::makeBook(path("velmo.mdb"), smallBookRows());
        QVERIFY((*Book::open(file))->hasCurrentIndex());
        runSql(file, damage.constData());
        // Opened without building, the damage is left for the note write to meet.
        auto book = *Book::open(file, Book::Options{.buildIndex = false, .progress = {}});
        const Book::Key last = *book->last();
        const Book::Key first = *book->first();
        const auto written = book->writeNote(last, QStringLiteral("A ZEBRA crossed"), book->read(last)->note);
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(*written, NoteWrite::Written);
        QVERIFY(book->writeNotes({{first, book->read(first)->note, QStringLiteral("an okapi")}}));
        QCOMPARE(book->read(last)->note, QStringLiteral("A ZEBRA crossed"));
        QCOMPARE(Book::open(file, Book::Options{.buildIndex = false, .progress = {}}).value()->read(first)->note,
                 QStringLiteral("an okapi"));
        // The index no longer answers for the notes; the finds read the column.
        QVERIFY(!book->hasCurrentIndex());
        QCOMPARE(found(*book, Criterion::like(Field::Note, QStringLiteral("*zebra*"))), Ids{8});
        QCOMPARE(found(*book, Criterion::like(Field::Note, QStringLiteral("*okapi*"))), Ids{1});
    }

    void aReadOnlyBookAndABookWithoutTheIndexFindAsWell_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("made by an earlier version, read-only") << "read-only";
        QTest::newRow("made by an earlier version, opened without building") << "unbuilt";
        QTest::newRow("changed by another program") << "stale";
        QTest::newRow("its table swapped by another program") << "swapped";
    }

    void aReadOnlyBookAndABookWithoutTheIndexFindAsWell() {
        QFETCH(QString, kind);
        const QString file = velmo::test::makeBook(path("velmo.mdb"), smallBookRows());
        Book::Options options;
        if (kind == QLatin1String("read-only")) {
            QFile::setPermissions(file, QFileDevice::ReadOwner);
        } else if (kind == QLatin1String("unbuilt")) {
            options.buildIndex = false;
        } else if (kind == QLatin1String("stale")) {
            QVERIFY(Book::open(file));
            // Another program changes a body behind the index's back.
            runSql(file, "UPDATE tblMain SET body = 'a new love' WHERE ID = 5");
        } else {
            QVERIFY(Book::open(file));
            // A table rebuilt under the old one's name, which is kept: the same row
            // keys, but none of the index's triggers.
            runSql(file, "CREATE TABLE rebuilt AS SELECT * FROM tblMain;"
                         "UPDATE rebuilt SET body = 'a new love' WHERE ID = 5;"
                         "ALTER TABLE tblMain RENAME TO tblMainBefore;"
                         "ALTER TABLE rebuilt RENAME TO tblMain;");
        }
        const bool changed = kind == QLatin1String("stale") || kind == QLatin1String("swapped");
        auto book = *Book::open(file, Book::Options{.buildIndex = false, .progress = {}});
        QVERIFY(!book->hasCurrentIndex());
        for (const char* pattern : {"*love*", "*new love*", "*l?ve*", "* love *", "*fire*"}) {
            const Criterion criterion = Criterion::like(Field::Body, QLatin1String(pattern));
            QCOMPARE(found(*book, criterion), byRow(*book, criterion));
            const auto [forward, backward] = stepped(*book, criterion);
            QCOMPARE(forward, byRow(*book, criterion));
            QCOMPARE(backward, byRow(*book, criterion));
        }
        QCOMPARE(found(*book, Criterion::like(Field::Body, QStringLiteral("*new love*"))), changed ? Ids{5} : Ids{});
        if (kind != QLatin1String("read-only")) {
            // The next open that may write builds the index again, and it finds the change.
            auto rebuilt = *Book::open(file);
            QVERIFY(rebuilt->hasCurrentIndex());
            QCOMPARE(found(*rebuilt, Criterion::like(Field::Body, QStringLiteral("*new love*"))),
                     changed ? Ids{5} : Ids{});
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Changes that pass the triggers by are caught by the check at every open: the
    // index is not trusted (finds read the column) and is built anew.
    void anIndexChangedBehindItsBackIsCaughtAtOpen_data() {
        QTest::addColumn<bool>("wal"); // no change counter in WAL mode: the counts and the rows picked tell
        QTest::addColumn<QByteArray>("change");
        // The reader, who had the book open before the change, writes a note after it:
        // that write does not take the change for the reader's own.
        QTest::addColumn<bool>("noteAfter");
        const QByteArray bodyChanged("UPDATE tblMain SET body = 'a new love' WHERE ID = 5");
        QTest::newRow("emptied") << false << QByteArray("INSERT INTO velmoBody (velmoBody) VALUES ('delete-all')")
                                 << false;
        QTest::newRow("a body changed") << false << bodyChanged << false;
        QTest::newRow("a body changed, then a note written") << false << bodyChanged << true;
        QTest::newRow("a section deleted") << false << QByteArray("DELETE FROM tblMain WHERE ID = 2") << false;
        QTest::newRow("emptied, WAL") << true << QByteArray("INSERT INTO velmoBody (velmoBody) VALUES ('delete-all')")
                                      << false;
        QTest::newRow("every body changed, WAL")
            << true << QByteArray("UPDATE tblMain SET body = 'a new love ' || ID") << false;
    }
    void anIndexChangedBehindItsBackIsCaughtAtOpen() {
        QFETCH(bool, wal);
        QFETCH(QByteArray, change);
        QFETCH(bool, noteAfter);
        const QString file = velmo::test::makeBook(path("velmo.mdb"), smallBookRows());
        if (wal)
            runSql(file, "PRAGMA journal_mode=WAL");
        QVERIFY((*Book::open(file))->hasCurrentIndex());
        {
            auto reader = *Book::open(file, kNoBuild);
            QVERIFY(reader->hasCurrentIndex());
            runSqlWithoutTriggers(file, change.constData());
            if (noteAfter) {
                const Book::Key last = *reader->last();
                const auto written =
                    reader->writeNote(last, QStringLiteral("A ZEBRA crossed"), reader->read(last)->note);
                QVERIFY2(written, qPrintable(written.error()));
                QCOMPARE(*written, NoteWrite::Written);
            }
        }
        const QList<Criterion> criteria{Criterion::like(Field::Body, QStringLiteral("*love*")),
                                        Criterion::like(Field::Body, QStringLiteral("*new love*")),
                                        Criterion::like(Field::Body, QStringLiteral("*fire*"))};
        auto book = *Book::open(file, kNoBuild);
        QVERIFY(!book->hasCurrentIndex());
        for (const Criterion& criterion : criteria)
            QCOMPARE(found(*book, criterion), byRow(*book, criterion));
        auto rebuilt = *Book::open(file);
        QVERIFY(rebuilt->hasCurrentIndex());
        for (const Criterion& criterion : criteria)
            QCOMPARE(found(*rebuilt, criterion), byRow(*rebuilt, criterion));
    }

    // The build goes in short transactions while the book is in use: a note the
    // reader writes meanwhile is indexed as written, another program's change
    // starts the build over.
    void aChangeDuringTheBuildEndsUpInTheIndex_data() {
        QTest::addColumn<QString>("writer");
        QTest::newRow("the reader's note") << "reader";
        QTest::newRow("another program, triggers off") << "triggers off";
        QTest::newRow("another program, triggers on") << "triggers on";
    }
    void aChangeDuringTheBuildEndsUpInTheIndex() {
        QFETCH(QString, writer);
        const QString file = velmo::test::makeBook(path("velmo.mdb"), smallBookRows());
        auto book = *Book::open(file, kNoBuild);
        sqlite::Database db;
        QVERIFY(db.open(file, SQLITE_OPEN_READWRITE));
        textindex::Build build(db, book->keyName(), textindex::Build::Mode::Shared);
        while (build.percent() < 90) // every row read, the old note of row 2 among them
            QCOMPARE(build.step(), textindex::Build::Step::Going);
        const Book::Key second = *book->after(*book->first());
        if (writer == QLatin1String("reader")) {
            QCOMPARE(*book->writeNote(second, QStringLiteral("a zebra"), book->read(second)->note), NoteWrite::Written);
        } else {
            const char* sql = "UPDATE tblMain SET note = 'a zebra' WHERE ID = 2";
            if (writer == QLatin1String("triggers on"))
                runSql(file, sql);
            else
                runSqlWithoutTriggers(file, sql);
        }
        textindex::Build::Step step;
        while ((step = build.step()) == textindex::Build::Step::Going) {
        }
        QCOMPARE(step, textindex::Build::Step::Done);
        book->recheckIndex();
        QVERIFY(book->hasCurrentIndex());
        QCOMPARE(found(*book, Criterion::like(Field::Note, QStringLiteral("*zebra*"))), Ids{2});
        QCOMPARE(found(*book, Criterion::like(Field::Note, QStringLiteral("*first note*"))), Ids{});
        QVERIFY((*Book::open(file, kNoBuild))->hasCurrentIndex());
    }

    // The shared build indexes the rows beside the book and copies what it made into
    // the book's tables a piece at a time: the index holds every text as the book
    // does, to FTS5's own check as well, and a note written afterwards on the
    // connection that built it goes into it in its place.
    void theIndexMadeBesideTheBookAgreesWithIt() {
        auto rows = manyRows(3000);
        rows[4].note = QStringLiteral("first note");
        rows[9].note = QStringLiteral("Çà et là, ÆON");
        rows[2999].note = QStringLiteral("the last note");
        const QString file = velmo::test::makeBook(path("velmo.mdb"), rows);
        auto book = *Book::open(file); // built on the book's own connection
        QVERIFY(book->hasCurrentIndex());
        const Book::Key third = *book->after(*book->after(*book->first()));
        QCOMPARE(*book->writeNote(third, QStringLiteral("a zebra"), book->read(third)->note), NoteWrite::Written);
        QCOMPARE(*book->writeNote(*book->last(), QString(), book->read(*book->last())->note), NoteWrite::Written);
        sqlite::Database db;
        QVERIFY(db.open(file, SQLITE_OPEN_READWRITE));
        QStringList told;
        QCOMPARE(*textindex::compare(db, book->keyName(), [&](const QString& what) { told << what; }), 0);
        QCOMPARE(told, QStringList());
        for (const char* table : {"velmoBody", "velmoNote"})
            QVERIFY2(db.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 0)")
                                 .arg(QLatin1String(table))
                                 .toStdString()),
                     qPrintable(db.lastError()));
        for (const QString& text : {QStringLiteral("*zebra*"), QStringLiteral("*note*"), QStringLiteral("*æon*")}) {
            const Criterion criterion = Criterion::like(Field::Note, text);
            QCOMPARE(found(*book, criterion), byRow(*book, criterion));
        }
        QCOMPARE(found(*book, Criterion::like(Field::Note, QStringLiteral("*note*"))), (Ids{5}));
        const Criterion love = Criterion::like(Field::Body, QStringLiteral("*love and fire 7*"));
        QCOMPARE(found(*book, love), byRow(*book, love));
    }

    // A build killed between any two of its steps (the process gone, its scratch
    // file with it) leaves the book as it was and the index taken for stale, be it
    // the book's first index or one that replaces an older: the next open builds
    // it again.
    void aBuildKilledAtAnyStepLeavesTheBookWhole_data() {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("the first index") << false;
        QTest::newRow("an index replaced") << true;
    }
    void aBuildKilledAtAnyStepLeavesTheBookWhole() {
        QFETCH(bool, indexed);
        auto rows = manyRows(3000);
        rows[9].note = QStringLiteral("a zebra");
        const QString original = velmo::test::makeBook(path("original.mdb"), rows);
        const QString key = (*Book::open(original, Book::Options{.buildIndex = indexed, .progress = {}}))->keyName();
        QCOMPARE(hasIndexTables(original), indexed);
        const Criterion zebra = Criterion::like(Field::Note, QStringLiteral("*zebra*"));
        const Criterion love = Criterion::like(Field::Body, QStringLiteral("*love and fire 7*"));
        const QString file = path("velmo.mdb");
        bool built = false;
        for (int steps = 1; !built; ++steps) {
            QFile::remove(file);
            QVERIFY(QFile::copy(original, file));
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                sqlite::Database db;
                if (!db.open(file, SQLITE_OPEN_READWRITE))
                    _exit(2);
                textindex::Build build(db, key, textindex::Build::Mode::Shared);
                for (int i = 0; i < steps; ++i) {
                    if (build.step() != textindex::Build::Step::Going)
                        _exit(3); // built before it was killed
                }
                kill(getpid(), SIGKILL);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            built = WIFEXITED(status) && WEXITSTATUS(status) == 3;
            QVERIFY2(built || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL), qPrintable(QString::number(steps)));
            auto left = *Book::open(file, kNoBuild);
            QVERIFY2(left->hasCurrentIndex() == built, qPrintable(QString::number(steps)));
            QCOMPARE(left->readAll(), (*Book::open(original, kNoBuild))->readAll());
            QCOMPARE(found(*left, zebra), Ids{10});
            if (!built) {
                auto rebuilt = *Book::open(file);
                QVERIFY(rebuilt->hasCurrentIndex());
                QCOMPARE(found(*rebuilt, love), byRow(*rebuilt, love));
                QCOMPARE(found(*rebuilt, zebra), Ids{10});
            }
        }
    }

    // A connection of this process that waits for the book is seen waiting by the
    // others (the background build lets it go first before its next transaction),
    // and not by itself.
    void aWaitForTheBookIsSeenByTheOtherConnections() {
        using namespace std::chrono_literals;
        const QString file = velmo::test::makeBook(path("velmo.mdb"), smallBookRows());
        sqlite::Database holder;
        sqlite::Database waiter;
        QVERIFY(holder.open(file, SQLITE_OPEN_READWRITE));
        QVERIFY(waiter.open(file, SQLITE_OPEN_READWRITE));
        waiter.setBusyTimeout(60s);
        QVERIFY(holder.exec("BEGIN IMMEDIATE"));
        std::atomic<bool> written = false;
        std::thread writer([&] { written = waiter.exec("BEGIN IMMEDIATE") && waiter.exec("COMMIT"); });
        const auto released = qScopeGuard([&] {
            holder.exec("COMMIT");
            writer.join();
        });
        QTRY_VERIFY(holder.othersWaitedWithin(30ms));
        QVERIFY(!waiter.othersWaitedWithin(30ms));
        QVERIFY(!written);
        // A long statement of a connection that gives way (the making of an SQL
        // index in the background build) is ended for the waiting one, well before
        // its time limit would end it.
        holder.setGivesWay(true);
        QVERIFY(!holder.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000) "
                             "SELECT count(*) FROM n"));
        holder.setGivesWay(false);
        QVERIFY(holder.gaveWay());
        QVERIFY(!holder.timedOut());
        QVERIFY(holder.exec("COMMIT"));
        QTRY_VERIFY(written);
        QTRY_VERIFY(!holder.othersWaitedWithin(30ms));
    }

    // Another process writes notes through its own book all through the build: no
    // write waits past the busy time, and every note is found through the index.
    void anotherProcessWritesNotesWhileTheIndexIsBuilt() {
        const QString file = velmo::test::makeBook(path("velmo.mdb"), manyRows(20000));
        constexpr int kNotes = 25;
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            int failures = 0;
            auto other = Book::open(file, kNoBuild);
            for (int i = 0; other && i < kNotes; ++i) {
                const Book::Key key = Book::Key(1 + i * 797);
                const auto written =
                    (*other)->writeNote(key, QStringLiteral("zebra number %1").arg(i), (*other)->read(key)->note);
                failures += !written || *written != NoteWrite::Written;
                usleep(20000);
            }
            _exit(other ? failures : 100);
        }
        QVERIFY(Book::open(file)); // builds, in short transactions
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        auto book = *Book::open(file);
        QVERIFY(book->hasCurrentIndex());
        const Criterion zebra = Criterion::like(Field::Note, QStringLiteral("*zebra number*"));
        QCOMPARE(found(*book, zebra).size(), kNotes);
        QCOMPARE(found(*book, zebra), byRow(*book, zebra));
    }

    // Locating a label through velmoRoman gives what the column gives, letters
    // folded; a book with a label SQL cannot fold so (the Kelvin sign) reads it.
    void aLabelIsLocatedAsTheColumnReadsIt_data() {
        QTest::addColumn<QString>("extra"); // one more label in the book
        QTest::newRow("ASCII labels") << "Part Three";
        QTest::newRow("a label of the Kelvin sign") << QStringLiteral("\u212Aing");
    }
    void aLabelIsLocatedAsTheColumnReadsIt() {
        QFETCH(QString, extra);
        auto rows = smallBookRows();
        rows.push_back(velmo::test::section(9, 13, extra, QStringLiteral("The end.")));
        rows.push_back(velmo::test::section(10, 13, QStringLiteral("iv"), QStringLiteral("Again.")));
        const QString file = velmo::test::makeBook(path("velmo.mdb"), rows);
        auto book = *Book::open(file);
        QVERIFY(book->hasCurrentIndex());
        for (const char* label : {"IV", "iv", "part one", "PART TWO", "II", "Part", "king", "KING", "part three"}) {
            const Criterion criterion = Criterion::textEquals(Field::Roman, QLatin1String(label));
            QCOMPARE(found(*book, criterion), byRow(*book, criterion));
            const auto [forward, backward] = stepped(*book, criterion);
            QCOMPARE(forward, byRow(*book, criterion));
            QCOMPARE(backward, byRow(*book, criterion));
        }
        QCOMPARE(found(*book, Criterion::textEquals(Field::Roman, QStringLiteral("iv"))), (Ids{8, 10}));
    }

    // The builder on its own thread and connection: finds read the column meanwhile,
    // exactly, and the index once built; stopped half way (the reader closed), the
    // next open begins it again.
    void theIndexIsBuiltInTheBackground() {
        const QString file = velmo::test::makeBook(path("velmo.mdb"), manyRows(20000));
        auto book = *Book::open(file, kNoBuild);
        QVERIFY(book->wantsIndex());
        {
            IndexBuilder stopped(file, book->keyName());
            std::atomic<bool> going = false;
            connect(
                &stopped, &IndexBuilder::progress, &stopped, [&going] { going = true; }, Qt::DirectConnection);
            stopped.start();
            while (!going)
                QThread::yieldCurrentThread();
        }
        QVERIFY(!(*Book::open(file, kNoBuild))->hasCurrentIndex());
        QVERIFY(book->wantsIndex());

        IndexBuilder builder(file, book->keyName());
        QSignalSpy progress(&builder, &IndexBuilder::progress);
        QSignalSpy finished(&builder, &IndexBuilder::finished);
        builder.start();
        const Criterion love = Criterion::like(Field::Body, QStringLiteral("*love and fire 7*"));
        const Ids expected = byRow(*book, love);
        QCOMPARE(found(*book, love), expected);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(finished[0][0].value<IndexBuilder::Outcome>(), IndexBuilder::Outcome::Built);
        QCOMPARE(progress.last()[0].toInt(), 100);
        QVERIFY(!book->hasCurrentIndex()); // until the book checks it again
        book->recheckIndex();
        QVERIFY(book->hasCurrentIndex());
        QVERIFY(!book->wantsIndex());
        QCOMPARE(found(*book, love), expected);
    }

    void aBookOfAnEarlierVersionGainsTheIndexOnItsFirstWritableOpen() {
        const QString file = velmo::test::makeBook(path("velmo.mdb"), smallBookRows());
        QVERIFY(!hasIndexTables(file));
        QVERIFY(Book::open(file, Book::Options{.buildIndex = false, .progress = {}}));
        QVERIFY(!hasIndexTables(file));
        std::vector<int> shown;
        auto book =
            Book::open(file, Book::Options{.buildIndex = true, .progress = [&](int done) { shown.push_back(done); }});
        QVERIFY(book);
        QVERIFY((*book)->hasCurrentIndex());
        QVERIFY(!shown.empty());
        QCOMPARE(shown.back(), 100);
        // An earlier version's own note write (a plain UPDATE) marks it stale, not wrong.
        runSql(file, "UPDATE tblMain SET note = 'written elsewhere' WHERE ID = 1");
        QVERIFY(!(*book)->hasCurrentIndex());
        QCOMPARE(found(**book, Criterion::like(Field::Note, QStringLiteral("*elsewhere*"))), Ids{1});
    }
};

VELMO_TEST(FindEngineTest)
#include "tst_findengine.moc"
