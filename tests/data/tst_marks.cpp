// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "data/store/Book.h"
#include "data/store/Marks.h"
#include "data/store/NoteMerge.h"
#include "data/store/ReaderWork.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <memory>

using namespace velmo::data;

namespace {

// A book that does not open comes back as a null pointer and its error text is lost, so a caller
// has to test the pointer before dereferencing it.
std::shared_ptr<Book> openBook(const QString& path) {
    auto book = Book::open(path);
    return book ? *book : nullptr;
}

// In UTC and in whole seconds, so the notes file spells it 2026-12-25T09:30:00Z on a machine in
// any time zone and can be compared as exact text.
const QDateTime kMade(QDate(2026, 12, 25), QTime(9, 30), QTimeZone::utc());

// The leading 0 is the key, which the mark gets only when addPassageMark stores it. The hash comes
// from the body given here and not from the book, so a test can also make a mark for a text that
// the section does not hold.
PassageMark markOf(qint64 id, const QString& body, int start, int length, MarkColour colour) {
    return {0, id, start, length, colour, kMade, bodyHash(body)};
}

} // namespace

// The reader's marks in colour, kept beside tblMain and carried in the notes file.
class MarksTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    // Qt Test calls this before each test function, so several tests can use the name a.mdb
    // without meeting each other's files. Replacing the pointer destroys the former folder and
    // deletes what was in it.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // A mark that cannot be written says why, in SQLite's words, not "not an error".
    void aMarkForABookFileReplacedMeanwhileSaysWhy() {
        const QString file = velmo::test::makeBook(path("a.mdb"), smallBookRows());
        const auto book = openBook(file);
        QVERIFY(book);
        // The index is current before the file is replaced, so the failure below comes from the
        // replacement and not from a book that was out of step already.
        QVERIFY(book->hasCurrentIndex());
        QVERIFY(Book::create(file, smallBookRows())); // as velmo-book import --force does
        const auto added =
            addPassageMark(*book, markOf(3, QStringLiteral("Love is patient, love is kind."), 0, 4, MarkColour::Green));
        QVERIFY(!added);
        QVERIFY2(added.error().startsWith(QStringLiteral("Your marks could not be saved in the book")),
                 qPrintable(added.error()));
        // "not an error" is SQLite's text for the code SQLITE_OK. Finding it here would mean that
        // the message was fetched where SQLite had recorded no failure.
        QVERIFY2(!added.error().contains(QStringLiteral("not an error")), qPrintable(added.error()));
    }

    void marksAreKeptBesideTheBookAndRemoved() {
        const auto book = openBook(velmo::test::makeBook(path("a.mdb"), smallBookRows()));
        QVERIFY(book);
        QVERIFY(passageMarks(*book)->empty()); // no table yet
        const QString body = QStringLiteral("Love is patient, love is kind.");
        // The result carries the key of the new mark, which the removal further down needs.
        const auto first = addPassageMark(*book, markOf(3, body, 0, 4, MarkColour::Green));
        QVERIFY2(first, qPrintable(first.error()));
        QVERIFY(addPassageMark(*book, markOf(5, QStringLiteral("Fire alone."), 0, 11, MarkColour::Pink)));
        // tblMain keeps its columns and rows, so another program reads the book as before.
        QCOMPARE(book->readAll(), smallBookRows());

        // Marks lie on sections 3 and 5, and 3 and 4 are asked for. One result shows that the mark
        // on 5 is left out and that a section without marks is no error.
        const auto of3 = passageMarksOf(*book, {3, 4});
        QVERIFY(of3);
        QCOMPARE(of3->size(), std::size_t(1));
        QCOMPARE(of3->front().colour, MarkColour::Green);
        QCOMPARE(of3->front().made, kMade);
        QCOMPARE(markSpan(of3->front(), body), std::make_pair(0, 4));

        // Removal goes by the key of a mark, not by its section ID, so the mark on section 5 has
        // to survive.
        QVERIFY(removePassageMarks(*book, {*first}));
        const auto left = passageMarks(*book);
        QCOMPARE(left->size(), std::size_t(1));
        QCOMPARE(left->front().id, 5);
    }

    // A section whose text has changed (another edition) keeps its mark, over all of it.
    void aMarkOnAChangedTextCoversTheWholeSection() {
        // Start 8 and length 7 cover the word "patient". markSpan answers with begin and end, the
        // end exclusive: 8 + 7 = 15.
        const PassageMark m = markOf(3, QStringLiteral("Love is patient."), 8, 7, MarkColour::Blue);
        QCOMPARE(markSpan(m, QStringLiteral("Love is patient.")), std::make_pair(8, 15));
        // The hash no longer matches, so the offsets are given up, although 8 to 15 would still
        // fall on the same word. The span becomes the whole body, 0 to 25.
        QCOMPARE(markSpan(m, QStringLiteral("Love is patient and kind.")), std::make_pair(0, 25));
        // A span past the end of the body cannot stand either.
        PassageMark past = m;
        // The hash still matches here, but 8 + 40 = 48 lies past the 16 characters of the body, so
        // the range check alone has to bring the span back to 0 to 16.
        past.length = 40;
        QCOMPARE(markSpan(past, QStringLiteral("Love is patient.")), std::make_pair(0, 16));
    }

    void aReadOnlyBookShowsItsMarksAndRefusesNewOnes() {
        const QString file = velmo::test::makeBook(path("a.mdb"), smallBookRows());
        {
            // The book is let go at the end of this block, so that the open after the change of
            // permissions is the one that finds the file read-only.
            const auto book = openBook(file);
            QVERIFY(addPassageMark(*book, markOf(2, QStringLiteral("x"), 0, 1, MarkColour::Yellow)));
        }
        // This replaces the whole set of permissions, so no write bit is left, not even the
        // owner's.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const auto book = openBook(file);
        QVERIFY(book && book->isReadOnly());
        QCOMPARE(passageMarks(*book)->size(), std::size_t(1));
        const auto refused = addPassageMark(*book, markOf(3, QStringLiteral("x"), 0, 1, MarkColour::Yellow));
        QVERIFY(!refused);
        QVERIFY2(refused.error().contains(QStringLiteral("cannot be written, so no mark can be made in it")),
                 qPrintable(refused.error()));
        // Removing a mark is a write too and is refused like adding one.
        QVERIFY(!removePassageMarks(*book, {1}));
    }

    // Marks go out with the notes after a line "[marks]" and come into another
    // edition by section ID: a changed section keeps its mark, a section the
    // edition lacks is told, and a second merge adds nothing.
    void marksRoundTripThroughTheNotesFile() {
        const auto book = openBook(velmo::test::makeBook(path("a.mdb"), smallBookRows()));
        QVERIFY(book);
        // Taken while the book has neither bookmarks nor marks. The later file must begin with
        // these very bytes, which shows that the new parts are appended and the notes part is not
        // touched.
        const QByteArray before = writeWorkFile(*readReaderWork(*book));
        const QString body3 = QStringLiteral("Love is patient, love is kind.");
        QVERIFY(addPassageMark(*book, markOf(3, body3, 17, 4, MarkColour::Orange)));
        QVERIFY(addPassageMark(*book, markOf(5, QStringLiteral("Fire alone."), 0, 4, MarkColour::Pink)));
        QVERIFY(addPassageMark(*book, markOf(8, QStringLiteral("Last words about love."), 5, 5, MarkColour::Blue)));
        QVERIFY(addNamedBookmark(*book, NamedBookmark{0, QStringLiteral("here"), 2, {}, {}, kMade}));

        const QByteArray file = writeWorkFile(*readReaderWork(*book));
        QVERIFY(file.startsWith(before));
        const qsizetype at = file.indexOf("[bookmarks]\n");
        // indexOf gives -1 for a text that is missing, so these comparisons prove that both
        // headings are present as well as their order.
        QVERIFY(at > 0 && file.indexOf("[marks]\n") > at);
        QVERIFY(file.endsWith(
            "[marks]\nID\tstart\tlength\tcolour\tmade\thash\n3\t17\t4\torange\t2026-12-25T09:30:00Z\t" +
            bodyHash(body3).toLatin1() + "\n5\t0\t4\tpink\t2026-12-25T09:30:00Z\t" +
            bodyHash(QStringLiteral("Fire alone.")).toLatin1() + "\n8\t5\t5\tblue\t" + "2026-12-25T09:30:00Z\t" +
            bodyHash(QStringLiteral("Last words about love.")).toLatin1() + "\n"));

        // Another edition: section 5 reads otherwise, section 8 is gone.
        auto rows = smallBookRows();
        // Rows count from 0 and IDs from 1, so rows[4] is section 5, and pop_back takes off
        // section 8.
        rows[4].body = QStringLiteral("Fire, alone at last.");
        rows.pop_back();
        const auto other = openBook(velmo::test::makeBook(path("b.mdb"), rows));
        const auto parsed = parseWorkFile(file, QStringLiteral("notes.tsv"));
        QVERIFY2(parsed, qPrintable(parsed.error()));
        // Parsing does not look at any book, so all three marks come through; it is the merge that
        // finds section 8 missing.
        QCOMPARE(parsed->marks.size(), std::size_t(3));
        QCOMPARE(parsed->bookmarks.size(), std::size_t(1));
        const auto report = mergeWork(*other, *parsed, false);
        QVERIFY2(report, qPrintable(report.error()));
        // Outcomes stand in the order of the file: sections 3, 5 and 8. The mark on 5 counts as
        // written despite the changed text, because the section ID alone decides.
        QCOMPARE(report->marks[0].outcome, NoteOutcome::Written);
        QCOMPARE(report->marks[1].outcome, NoteOutcome::Written);
        QCOMPARE(report->marks[2].outcome, NoteOutcome::UnknownId);
        // The merge succeeds as a call, yet one skipped entry is enough to make its report
        // incomplete.
        QVERIFY(!report->complete());
        const QString text = mergeReportText(*report);
        QVERIFY2(text.contains(QStringLiteral("(a mark, ID 8): no section of the book has this ID; skipped")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Marks added: 2, already in the book: 0, skipped: 1.")));

        const auto carried = passageMarks(*other);
        QCOMPARE(carried->size(), std::size_t(2));
        QCOMPARE(markSpan((*carried)[0], body3), std::make_pair(17, 21));
        QCOMPARE(markSpan((*carried)[1], *rows[4].body), std::make_pair(0, int(rows[4].body->size())));

        const auto again = mergeWork(*other, *parsed, false);
        QCOMPARE(again->marks[0].outcome, NoteOutcome::AlreadyThere);
        QCOMPARE(passageMarks(*other)->size(), std::size_t(2));
    }

    void badMarkLinesAreTold_data() {
        QTest::addColumn<QByteArray>("marks");
        QTest::addColumn<QString>("complaint");
        const QByteArray header = "[marks]\nID\tstart\tlength\tcolour\tmade\thash\n";
        QTest::newRow("no header") << QByteArray("[marks]\n") << "line 4: the marks begin with the header";
        QTest::newRow("five fields") << header + "2\t0\t3\tblue\t\\N\n"
                                     << "line 5: 5 fields where a mark has six";
        // The ID 2 is good; it is the length of 0 that is refused, under a message that begins
        // with the ID.
        QTest::newRow("no length") << header + "2\t0\t0\tblue\t\\N\tab\n"
                                   << "line 5: a mark needs an ID";
        QTest::newRow("bad colour") << header + "2\t0\t3\tmauve\t\\N\tab\n"
                                    << "line 5: the colour \"mauve\" is none";
        QTest::newRow("bad made") << header + "2\t0\t3\tblue\tsoon\tab\n"
                                  << "line 5: the made \"soon\" is no date";
        QTest::newRow("twice") << header + header << "line 5: the line [marks] comes a second time";
    }
    void badMarkLinesAreTold() {
        QFETCH(QByteArray, marks);
        QFETCH(QString, complaint);
        const auto parsed = parseWorkFile("ID\tpage\troman\tnote\n2\t3\tI\tfirst\n" + marks, QStringLiteral("n"));
        QVERIFY(!parsed);
        // Only a part of the message is compared, so the rest of its wording can change without
        // breaking the rows.
        QVERIFY2(parsed.error().contains(complaint), qPrintable(parsed.error()));
    }
};

VELMO_TEST(MarksTest)
#include "tst_marks.moc"
