// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Book.h"
#include "data/store/BookLock.h"
#include "data/store/Marks.h"
#include "data/store/Sqlite.h"
#include "support/Files.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"
#include "tools/VelmoBookRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <sqlite3.h>

using namespace velmo::test::velmobook;
using velmo::test::checksum;
using velmo::test::makeBook;
using velmo::test::readFile;
using velmo::test::section;
using velmo::test::writeFile;

namespace {

// Notes of every kind the files must carry: a label NULL and one empty, CR LF and
// a tab, a bare LF, and the two notes that hold nothing (an emptied one is a blank).
std::vector<velmo::data::Section> notedRows() {
    // The seven rows cover the cases by pairs. IDs 2, 3, 4 and -9 carry a note that must be
    // listed. ID 1 is given no note, ID 6 a null one and ID 5 a single blank, and these three must
    // stay out of the list.
    auto rows = std::vector<velmo::data::Section>{
        section(1, 3, QStringLiteral("Part One"), QStringLiteral("THE FIRST PART")),
        section(2, 3, QStringLiteral("I"), QStringLiteral("In the beginning."), QStringLiteral("first note")),
        section(3, 4, QString(), QStringLiteral("Love is patient."), QStringLiteral("line one\r\nline\ttwo")),
        section(4, 4, QString(), QStringLiteral("The fire."), QStringLiteral("on a section without a label")),
        section(5, 5, QStringLiteral("II"), QStringLiteral("Fire alone."), QStringLiteral(" ")),
        section(6, 6, QStringLiteral("III"), QStringLiteral("Quiet."), QString()),
        section(-9, 0, QStringLiteral("V"), QStringLiteral("The end."), QStringLiteral("last\nwith a bare LF")),
    };
    // Index 3 is ID 4. It was built with the same null QString as ID 3, so without this reset both
    // rows would have the same label, and the files could not show an empty label beside a NULL
    // one.
    rows[3].roman.reset();
    // Index 6 is ID -9, built with page 0. Clearing the page makes it NULL, which the list writes
    // as \N and the text form leaves out of its heading.
    rows[6].page.reset();
    return rows;
}

// Worked out from notedRows(): ID 3 has an empty roman field and ID 4 has \N, and CR LF, tab and
// bare LF inside a note are written as \r\n, \t and \n, so that a note stays on one line. The rows
// stand in the order of notedRows(), with -9 last, not in ascending order of ID. Change both
// together.
const QByteArray kNotesFile = "ID\tpage\troman\tnote\n"
                              "2\t3\tI\tfirst note\n"
                              "3\t4\t\tline one\\r\\nline\\ttwo\n"
                              "4\t4\t\\N\ton a section without a label\n"
                              "-9\t\\N\tV\tlast\\nwith a bare LF\n";

} // namespace

// Each test runs the built program on books made in a folder of its own, and judges it by exit
// status, output, messages and the bytes left in the book. Across these tests status 0 means done,
// 1 means nothing was found or some line was kept back or skipped, and 2 means an error.
class NotesCommandsTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Usable once init() has made the folder. It joins the name to the folder and creates nothing.
    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

    // The new edition the notes are carried into: sections 2 to 5, the same note on 2,
    // another on 3, none on 4 and an emptied one on 5.
    QString newEdition() const {
        // The four rows give a merge one case each: an equal note, a different one, a missing one
        // and a blank one. The blank on ID 5 counts as no note, so a merge writes there without
        // --replace and reports it as written, not as replaced.
        auto rows = std::vector<velmo::data::Section>{
            section(2, 3, QStringLiteral("I"), QStringLiteral("In the beginning."), QStringLiteral("first note")),
            section(3, 4, QString(), QStringLiteral("Love is patient."), QStringLiteral("its own note")),
            section(4, 4, QString(), QStringLiteral("The fire.")),
            section(5, 5, QStringLiteral("II"), QStringLiteral("Fire alone."), QStringLiteral(" ")),
        };
        // The file name is fixed, so a test that calls this again in a loop removes the earlier
        // book first.
        return makeBook(path("new.mdb"), rows);
    }

    // Every call writes the same notes.tsv and so replaces what an earlier call put there. A path
    // kept from before then leads to the new bytes, and a test must have finished with the old
    // ones.
    QString notesFile(const QByteArray& bytes) const {
        const QString file = path("notes.tsv");
        // QVERIFY returns without a value and cannot stand in a function that returns a path.
        // qFail records the failure and lets the function go on, so the test is marked as failed
        // although its next lines still run.
        if (!writeFile(file, bytes))
            QTest::qFail("the notes file could not be written", __FILE__, __LINE__);
        return file;
    }

private slots:
    void init() {
        // When a check in init() fails, Qt Test does not run the test function, so a program that
        // was not built is told by its path and not by a puzzling status later.
        QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
        // Qt Test calls init() before each test function and each of its data rows. Assigning the
        // new folder destroys the earlier QTemporaryDir, which removes that folder and the files
        // in it.
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void writesTheNotesInBothFormats() {
        const QString book = makeBook(path("velmo.mdb"), notedRows());
        const Run tsv = velmoBook({QStringLiteral("notes"), book});
        QVERIFY2(tsv.status == 0, qPrintable(tsv.err));
        QCOMPARE(tsv.out, kNotesFile);
        // Naming tsv must give the same bytes as naming no format, which pins tsv as the default.
        QCOMPARE(velmoBook({QStringLiteral("notes"), book, QStringLiteral("--format"), QStringLiteral("tsv")}).out,
                 kNotesFile);

        // Here the option stands before the book, and in the run above it stands after it; both
        // orders have to be understood.
        const Run text = velmoBook({QStringLiteral("notes"), QStringLiteral("--format"), QStringLiteral("text"), book});
        QVERIFY2(text.status == 0, qPrintable(text.err));
        // The heading is put together from what the section has: label and page for ID 2, the page
        // alone for IDs 3 and 4, whether the label is empty or NULL, and the label alone for ID
        // -9, whose page is NULL. Line ends become CR LF, so the bare LF in the last note changes,
        // while the tab stays a tab. An empty line follows each note, the last one included.
        QCOMPARE(text.out, QByteArray("Section I, page 3\r\nfirst note\r\n\r\n"
                                      "Page 4\r\nline one\r\nline\ttwo\r\n\r\n"
                                      "Page 4\r\non a section without a label\r\n\r\n"
                                      "Section V\r\nlast\r\nwith a bare LF\r\n\r\n"));
    }

    void tellsByItsStatusWhetherThereAreNotes() {
        const QString bare = makeBook(path("bare.mdb"), {section(1, 3, QStringLiteral("I"), QStringLiteral("x"))});
        const Run none = velmoBook({QStringLiteral("notes"), bare});
        // A book without notes is no error: the status is 1, and a script can tell it from the 2
        // of a book that is missing.
        QCOMPARE(none.status, 1);
        // The tab-separated form keeps its header line even with nothing below it, so the output
        // is still a well-formed notes file. The text form has no header and stays empty.
        QCOMPARE(none.out, QByteArray("ID\tpage\troman\tnote\n"));
        QCOMPARE(velmoBook({QStringLiteral("notes"), bare, QStringLiteral("--format"), QStringLiteral("text")}).out,
                 QByteArray());

        const Run missing = velmoBook({QStringLiteral("notes"), path("none.mdb")});
        QCOMPARE(missing.status, 2);
        QVERIFY2(missing.err.contains(QStringLiteral("does not exist")), qPrintable(missing.err));
        const Run format =
            velmoBook({QStringLiteral("notes"), bare, QStringLiteral("--format"), QStringLiteral("csv")});
        QCOMPARE(format.status, 2);
        // A wrong option value is a mistake in the command line, so the usage follows the message.
        // The missing book above is tested for its message alone.
        QVERIFY2(format.err.startsWith(QStringLiteral("velmo-book: --format takes tsv or text, not csv.\nUsage:")),
                 qPrintable(format.err));
    }

    // A book damaged part way through gives part of its notes: that is an error, not the list.
    void failsOnABookThatCannotBeReadToItsEnd() {
        std::vector<velmo::data::Section> rows;
        // The 400 bodies of 400 characters make about 160,000 characters of text, enough to spread
        // the table over many pages. The check on the number of leaves below depends on that.
        for (int id = 1; id <= 400; ++id)
            rows.push_back(section(id, id, QString(), QString(400, u'x'), QStringLiteral("note %1").arg(id)));
        const QString book = makeBook(path("velmo.mdb"), rows);
        qint64 damagedPage = 0;
        qint64 pageSize = 0;
        {
            // The inner block closes the statement and the database before the file is changed
            // underneath them.
            velmo::data::sqlite::Database db;
            QVERIFY(db.open(book, SQLITE_OPEN_READONLY));
            // dbstat is SQLite's virtual table with one row per page of the file, and the library
            // must be built with it. Leaf pages of a table hold its rows, so damage there loses
            // sections and leaves the schema readable. The subquery repeats the page size in each
            // row, which spares a second statement.
            velmo::data::sqlite::Statement leaves(
                db, "SELECT pageno, (SELECT page_size FROM pragma_page_size()) FROM dbstat "
                    "WHERE name = 'tblMain' AND pagetype = 'leaf' ORDER BY pageno");
            std::vector<qint64> pages;
            while (leaves.step() == SQLITE_ROW) {
                pages.push_back(leaves.integer(0));
                pageSize = leaves.integer(1);
            }
            // With more than two leaves the middle one has a leaf on both sides: of 3 pages, 3 / 2
            // gives index 1, the second. The command therefore meets readable rows before it meets
            // the damage, which is the case under test.
            QVERIFY(pages.size() > 2);
            damagedPage = pages[pages.size() / 2];
        }
        QFile file(book);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1, so page n begins at (n - 1) * pageSize: page 5 of 4096-byte
        // pages begins at byte 16384. Page 1 holds the schema table and is no leaf of tblMain, so
        // the file header stays whole.
        QVERIFY(file.seek((damagedPage - 1) * pageSize));
        // Exactly one page is written over in place. The file keeps its length, and the
        // neighbouring pages keep their rows.
        QVERIFY(file.write(QByteArray(pageSize, '\x5a')) == pageSize);
        // Closing hands the buffered bytes to the system before another process reads the file.
        file.close();

        for (const char* format : {"tsv", "text"}) {
            const Run run =
                velmoBook({QStringLiteral("notes"), book, QStringLiteral("--format"), QLatin1String(format)});
            QCOMPARE(run.status, 2);
            QVERIFY2(run.err.contains(QStringLiteral("is damaged")), qPrintable(run.err));
            // Nothing may go out although the rows before the damaged page can be read. A command
            // that printed rows as it read them would fail here.
            QVERIFY(run.out.isEmpty());
        }
    }

    void carriesTheNotesIntoAnotherBook() {
        const QString old = makeBook(path("velmo.mdb"), notedRows());
        std::vector<velmo::data::Section> bare = notedRows();
        // The target is the same book with its notes taken away. Labels and pages stay equal, so
        // the two lists can later be compared byte for byte.
        for (auto& row : bare)
            row.note.reset();
        const QString fresh = makeBook(path("fresh.mdb"), bare);
        const Run taken = velmoBook({QStringLiteral("notes"), old});
        QCOMPARE(taken.status, 0);

        const Run merged = velmoBook({QStringLiteral("merge-notes"), fresh, notesFile(taken.out)});
        QVERIFY2(merged.status == 0, qPrintable(merged.err));
        // The count is four because the list names IDs 2, 3, 4 and -9. The three rows with no note
        // or a blank one do not appear in it and are not counted as skipped either.
        QCOMPARE(merged.out,
                 QByteArray("Notes written: 4, already in the book: 0, replaced: 0, kept: 0, skipped: 0.\n"));
        QCOMPARE(velmoBook({QStringLiteral("notes"), fresh}).out, taken.out);
    }

    // The marks go out after the notes in the form of the man page, and merge-notes
    // puts each into the section with its ID, once, listing the one it cannot place.
    void carriesTheMarksIntoAnotherBook() {
        namespace data = velmo::data;
        const QString old = makeBook(path("velmo.mdb"), notedRows());
        // The time is given in UTC, which is what the Z at the end of the expected mark lines
        // stands on.
        const QDateTime made(QDate(2026, 12, 25), QTime(9, 30), QTimeZone::utc());
        const QString patient = QStringLiteral("Love is patient.");
        const QString end = QStringLiteral("The end.");
        {
            // The block ends before the program runs, so the test no longer has the book open when
            // another process reads it.
            const auto book = data::Book::open(old);
            QVERIFY(book);
            // After the leading 0 come the section's ID, the start and the length, counted in
            // characters from 0. In "Love is patient." 5 and 2 mark "is", in "The end." 0 and 8
            // mark the whole text, and in "The fire." 4 and 4 mark "fire". The hash is taken from
            // the body the mark was made on.
            for (const data::PassageMark& mark :
                 {data::PassageMark{0, 3, 5, 2, data::MarkColour::Green, made, data::bodyHash(patient)},
                  data::PassageMark{0, -9, 0, 8, data::MarkColour::Orange, QDateTime(), data::bodyHash(end)},
                  data::PassageMark{0, 4, 4, 4, data::MarkColour::Blue, made,
                                    data::bodyHash(QStringLiteral("The fire."))}})
                QVERIFY(data::addPassageMark(**book, mark));
        }
        // The marks come in the order they were added, 3, -9, 4, and not by ID. The mark on -9 was
        // given an invalid QDateTime, which is written as \N.
        const QByteArray marks = "[marks]\n"
                                 "ID\tstart\tlength\tcolour\tmade\thash\n"
                                 "3\t5\t2\tgreen\t2026-12-25T09:30:00Z\t" +
                                 data::bodyHash(patient).toLatin1() + "\n-9\t0\t8\torange\t\\N\t" +
                                 data::bodyHash(end).toLatin1() + "\n4\t4\t4\tblue\t2026-12-25T09:30:00Z\t" +
                                 data::bodyHash(QStringLiteral("The fire.")).toLatin1() + "\n";
        const Run taken = velmoBook({QStringLiteral("notes"), old});
        QVERIFY2(taken.status == 0, qPrintable(taken.err));
        // The [marks] line follows the last note directly, with no empty line between them.
        QCOMPARE(taken.out, kNotesFile + marks);

        const QString edition = newEdition();
        const QString file = notesFile(taken.out);
        const Run merged = velmoBook({QStringLiteral("merge-notes"), edition, file});
        // Status 1 has two causes here: section 3 keeps its own, different note, and ID -9 is not
        // in this edition.
        QCOMPARE(merged.status, 1);
        QVERIFY2(merged.out.contains("line 9 (a mark, ID -9): no section of the book has this ID; skipped\n"),
                 merged.out.constData());
        QVERIFY2(merged.out.endsWith("Marks added: 2, already in the book: 0, skipped: 1.\n"), merged.out.constData());
        const Run carried = velmoBook({QStringLiteral("notes"), edition});
        // The expected text is the marks block with the -9 line cut out: what stands before "-9",
        // then what stands from "4, 4" on. It is compared with the end of the output, because the
        // notes above it differ from the old book's.
        QVERIFY2(carried.out.endsWith(marks.left(marks.indexOf("-9\t")) + marks.mid(marks.indexOf("4\t4\t"))),
                 carried.out.constData());

        // A second merge of the same file must find both marks in place and add none, so repeating
        // a merge does no harm to the list.
        const Run again = velmoBook({QStringLiteral("merge-notes"), edition, file});
        QVERIFY2(again.out.endsWith("Marks added: 0, already in the book: 2, skipped: 1.\n"), again.out.constData());
        QCOMPARE(velmoBook({QStringLiteral("notes"), edition}).out, carried.out);
    }

    void keepsOrReplacesADifferentNote_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("notesAfter");
        // ID 99 is on the sixth line of the file, the header counted as the first. The seventh
        // line, for ID 6, names a section this edition lacks too, but its note is empty, so it
        // brings no message and no count.
        const QByteArray unknown = "line 6, ID 99: no section of the book has this ID; skipped\n";
        // The counts add up to the five lines with a note: IDs 4 and 5 are written, 2 is equal
        // already, 3 is kept and 99 is skipped. The message names "Page 4" from the book; the file
        // says page 9 and label XX for that section.
        QTest::newRow("kept") << false
                              << "line 3, ID 3 (Page 4): kept the book's own note, which differs; --replace puts "
                                 "this one in its place\n" +
                                     unknown +
                                     "Notes written: 2, already in the book: 1, replaced: 0, kept: 1, skipped: 1.\n"
                              << QByteArray("ID\tpage\troman\tnote\n2\t3\tI\tfirst note\n3\t4\t\tits own note\n"
                                            "4\t4\t\tfrom the old book\n5\t5\tII\tand this one\n");
        // With --replace one line moves from kept to replaced and the others stay as they were.
        // The message is given all the same, because a note of the book was lost to it.
        QTest::newRow("replaced") << true
                                  << "line 3, ID 3 (Page 4): replaced the book's own note, which differed\n" + unknown +
                                         "Notes written: 2, already in the book: 1, replaced: 1, kept: 0, skipped: "
                                         "1.\n"
                                  << QByteArray("ID\tpage\troman\tnote\n2\t3\tI\tfirst note\n3\t4\t\tthe old note\n"
                                                "4\t4\t\tfrom the old book\n5\t5\tII\tand this one\n");
    }

    void keepsOrReplacesADifferentNote() {
        QFETCH(bool, replace);
        QFETCH(QByteArray, report);
        QFETCH(QByteArray, notesAfter);
        const QString book = newEdition();
        // Labels and pages in the file are the old edition's; only the ID finds the section.
        const QString file = notesFile("ID\tpage\troman\tnote\n"
                                       "2\t3\tI\tfirst note\n"
                                       "3\t9\tXX\tthe old note\n"
                                       "4\t4\t\\N\tfrom the old book\n"
                                       "5\t5\tII\tand this one\n"
                                       "99\t7\tIII\ta section this edition lacks\n"
                                       "6\t6\tIV\t\n");
        QStringList args{QStringLiteral("merge-notes"), book, file};
        if (replace)
            args << QStringLiteral("--replace");
        const Run run = velmoBook(args);
        // The status stays 1 even with --replace, since ID 99 found no section.
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, report);
        // Reading the book again shows that a merge touches the note alone: section 3 keeps page 4
        // and its empty label, and section 4 keeps its empty label where the file has \N.
        QCOMPARE(velmoBook({QStringLiteral("notes"), book}).out, notesAfter);
    }

    // The notes are in the book before their list goes out; a list that cannot be written says so.
    void tellsTheNotesWentInWhenTheListCannotBeWritten() {
        const QString book = newEdition();
        const Run run = velmoBookInto(DeadOutput::FullDisk, {QStringLiteral("merge-notes"), book,
                                                             notesFile("ID\tpage\troman\tnote\n"
                                                                       "4\t4\t\\N\tfrom the old book\n")});
        // The failed output alone makes this status 2. The second message is needed because a
        // caller would otherwise take the error to mean that nothing was written.
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err, QStringLiteral("velmo-book: cannot write the output: No space left on device.\n"
                                         "velmo-book: the notes were written into %1 all the same; velmo-book notes "
                                         "lists them.\n")
                              .arg(QDir::toNativeSeparators(book)));
        // A fresh run reads the book from disk, which proves that the note was stored and not just
        // reported.
        QVERIFY(velmoBook({QStringLiteral("notes"), book}).out.contains("4\t4\t\tfrom the old book\n"));
    }

    void changesNothingForAMalformedFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("complaint");
        const QByteArray header = "ID\tpage\troman\tnote\n";
        // This valid line comes before the fault in most of the rows below. A merge that wrote
        // while it read would have put it into section 4 by the time it met the bad line, and the
        // checksum would show that.
        const QByteArray good = "4\t4\t\\N\tfrom the old book\n";
        QTest::newRow("empty file") << QByteArray() << "line 1: a notes file begins with the header line";
        QTest::newRow("a whole book's header")
            << QByteArray("ID\tpage\troman\tbody\tnote\n4\t4\t\\N\tbody\tnote\n") << "line 1: a notes file begins";
        QTest::newRow("too few fields after a good line") << header + good + "5\t5\tII\n"
                                                          << "line 3: 3 fields where four are expected";
        // An empty line is not passed over: split at tabs it is one empty field, and the message
        // counts it so.
        QTest::newRow("an empty line") << header + good + "\n"
                                       << "line 3: 1 field where four are expected";
        QTest::newRow("ID not a number") << header + good + "five\t5\tII\tx\n"
                                         << "line 3: the ID \"five\" is not a whole number";
        QTest::newRow("bad escape") << header + good + "5\t5\tII\tx\\qy\n"
                                    << "line 3: the note field holds \"\\q\"";
        QTest::newRow("an ID twice") << header + good + "5\t5\tII\tx\n4\t4\t\\N\tagain\n"
                                     << "line 4: the ID 4 is on line 2 already";
    }

    void changesNothingForAMalformedFile() {
        QFETCH(QByteArray, file);
        QFETCH(QString, complaint);
        const QString book = newEdition();
        // Taken before the run, so that a change of any byte in the book shows, not just one in
        // its notes.
        const QByteArray before = checksum(book);
        const QString source = notesFile(file);
        const Run run = velmoBook({QStringLiteral("merge-notes"), book, source});
        QCOMPARE(run.status, 2);
        // The message has to begin with the file's path, followed by the line and the fault, so
        // that a user can go straight to the place.
        QVERIFY2(run.err.startsWith(QStringLiteral("velmo-book: ") + QDir::toNativeSeparators(source) +
                                    QStringLiteral(", ") + complaint),
                 qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(checksum(book), before);
    }

    void refusesABookAsTheNotesFile() {
        const QString book = newEdition();
        const QString old = makeBook(path("velmo.mdb"), notedRows());
        const QByteArray before = checksum(book);
        // The second argument is a real book with notes in it. The command must recognise the
        // database and name the way to get a notes file out of it, not complain about a wrong
        // header.
        const Run run = velmoBook({QStringLiteral("merge-notes"), book, old});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QStringLiteral("is a book database, not a notes file; velmo-book notes")),
                 qPrintable(run.err));
        QCOMPARE(checksum(book), before);
    }

    void leavesABookTheReaderHolds() {
        const QString book = newEdition();
        const QByteArray before = checksum(book);
        // The lock lives as long as this object, to the end of the test, and so it covers the run
        // below.
        velmo::data::BookLock reader(book); // this process stands in for the reader
        QCOMPARE(reader.take(), velmo::data::BookLock::Outcome::Taken);
        const Run run = velmoBook({QStringLiteral("merge-notes"), book, notesFile(kNotesFile)});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err, QStringLiteral("velmo-book: %1 is open in the reader; close the reader first, then merge "
                                         "the notes again.\n")
                              .arg(QDir::toNativeSeparators(book)));
        QCOMPARE(checksum(book), before);
    }

    // Only the file's own first three bytes are its byte order mark; a note that
    // begins with U+FEFF keeps it.
    void carriesANoteThatBeginsWithAByteOrderMark() {
        // The literal is broken after \xBF because a hex escape takes in all hex digits that
        // follow: joined to "first", the f would become part of it. The note for ID 4 is U+FEFF
        // alone, which must count as a note and not as an empty one.
        const QByteArray notes = "ID\tpage\troman\tnote\n"
                                 "2\t3\tI\t\xEF\xBB\xBF"
                                 "first note\n"
                                 "4\t4\t\\N\t\xEF\xBB\xBF\n";
        for (const QByteArray& file : {notes, "\xEF\xBB\xBF" + notes}) {
            const QString book = newEdition();
            // Section 2 already holds "first note", which differs from the same words behind
            // U+FEFF. Without --replace it would be kept and the status would be 1.
            const Run merged =
                velmoBook({QStringLiteral("merge-notes"), book, notesFile(file), QStringLiteral("--replace")});
            QVERIFY2(merged.status == 0, qPrintable(merged.err));
            const Run taken = velmoBook({QStringLiteral("notes"), book});
            QCOMPARE(taken.out, QByteArray("ID\tpage\troman\tnote\n"
                                           "2\t3\tI\t\xEF\xBB\xBF"
                                           "first note\n"
                                           "3\t4\t\tits own note\n"
                                           "4\t4\t\t\xEF\xBB\xBF\n"));
            // newEdition() uses the same path in the next round, so the merged book has to go
            // first.
            QVERIFY(QFile::remove(book));
        }
    }

    // A note the book stores as bytes that are no UTF-8 text cannot be compared with
    // the file's: it is listed and kept, and the other notes go in.
    void skipsANoteOfTheBookThatIsNoText() {
        const QString book = newEdition();
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(book.toUtf8().constData(), &db), SQLITE_OK);
            // The cast turns the bytes into a text value without checking them: 6f 77 6e is "own",
            // and ff can stand nowhere in UTF-8. The column therefore holds text by its type that
            // is not text by its bytes.
            QCOMPARE(sqlite3_exec(db, "UPDATE tblMain SET note = CAST(x'6f776eff' AS TEXT) WHERE ID = 3", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
            // The connection is closed before the program opens the book, so the change is on disk
            // and no lock of it remains.
            sqlite3_close(db);
        }
        // The same book goes through both rounds, so the second finds notes the first put in.
        // --replace must not get past the unreadable note: what cannot be compared is not
        // overwritten.
        for (const QString& replace : {QString(), QStringLiteral("--replace")}) {
            QStringList args{QStringLiteral("merge-notes"), book, notesFile(kNotesFile)};
            if (!replace.isEmpty())
                args << replace;
            const Run run = velmoBook(args);
            QCOMPARE(run.status, 1);
            QVERIFY2(run.out.contains("line 3, ID 3 (Page 4): the book's own note there is not UTF-8 text, so it "
                                      "cannot be compared; skipped\n"),
                     run.out.constData());
            // Two are skipped: ID 3 for its bytes and ID -9 because this edition lacks it. The
            // counts before them differ between the two rounds and are left out of the check.
            QVERIFY2(run.out.endsWith("kept: 0, skipped: 2.\n"), run.out.constData());
        }
        const Run taken = velmoBook({QStringLiteral("notes"), book});
        QVERIFY2(taken.out.contains("4\t4\t\ton a section without a label\n"), taken.out.constData());
        // In the list the bad byte ff appears as U+FFFD, whose UTF-8 form is EF BF BD, after the
        // three readable letters.
        QVERIFY(taken.out.contains("3\t4\t\t\x6f\x77\x6e\xEF\xBF\xBD\n"));
    }

    // A full disk mid-merge leaves the book as it was: no bigger, and without a
    // journal that would have to be played back.
    void aFullDiskLeavesTheBookAsItWas() {
        std::vector<velmo::data::Section> rows;
        QByteArray notes = "ID\tpage\troman\tnote\n";
        // The 500 notes of 20,000 bytes come to about 10 MB, more than the largest room given
        // below, 4 MB. Each limit is therefore met before the merge is done, at an early, a middle
        // and a late point.
        for (int id = 1; id <= 500; ++id) {
            rows.push_back(section(id, id, QString(), QString(4000, u'b')));
            notes += QByteArray::number(id) + "\t\\N\t\\N\t" + QByteArray(20000, 'n') + '\n';
        }
        const QString book = makeBook(path("velmo.mdb"), rows);
        const QString file = notesFile(notes);
        QCOMPARE(velmoBook({QStringLiteral("find"), book, QStringLiteral("zebra")}).status, 1); // the index is built
        // Taken after the search, so the index it built is part of the state that has to come
        // back.
        const QByteArray before = checksum(book);
        const qint64 size = QFileInfo(book).size();
        for (const qint64 room : {qint64(4096), qint64(1024 * 1024), qint64(4 * 1024 * 1024)}) {
            const Run run = velmoBookWithFileLimit(size + room, {QStringLiteral("merge-notes"), book, file});
            QCOMPARE(run.status, 2);
            QVERIFY2(run.err.contains(QStringLiteral("the disk is full")), qPrintable(run.err));
            // This has to be checked before another run opens the book, because opening it could
            // play the journal back and remove it.
            QVERIFY(!QFile::exists(book + QStringLiteral("-journal")));
            QCOMPARE(QFileInfo(book).size(), size);
            QCOMPARE(checksum(book), before);
        }
        // The same file goes in once the limit is gone, so the failures above came from the lack
        // of room and not from the input.
        const Run merged = velmoBook({QStringLiteral("merge-notes"), book, file});
        QVERIFY2(merged.status == 0, qPrintable(merged.err));
    }

    // A disk that fills while the journal is written, long before the book would
    // grow: not one note of the merge may reach the book on its own, whichever of
    // the note, its entry in the find index and its date the disk refuses first.
    void aDiskFullAtTheJournalWritesNoNote() {
        // The sample book's sections twelve times over, with IDs of their own.
        const QList<QByteArray> lines =
            readFile(velmo::test::fixtures() + QStringLiteral("/access/book-sample.tsv")).split('\n');
        QByteArray book = lines.front() + '\n';
        QByteArray first = "ID\tpage\troman\tnote\n";
        QByteArray second = first;
        int id = 0;
        for (int round = 0; round < 12; ++round) {
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // The split leaves an empty piece after the last line end, and this passes over
                // it.
                if (lines[i].isEmpty())
                    continue;
                const QByteArray number = QByteArray::number(++id);
                // The sample's ID is cut off up to its first tab and a running number put in its
                // place: a line "5, 12, ..." met first becomes "1, 12, ...". IDs stay unique over
                // the twelve rounds, which the notes files need, since they refuse an ID that
                // appears twice.
                book += number + lines[i].mid(lines[i].indexOf('\t')) + '\n';
                first += number + "\t\\N\t\\N\tThe first note of section " + number + ".\n";
                second += number + "\t\\N\t\\N\tThe second note of section " + number + ".\n";
            }
        }
        const QString db = path("velmo.mdb");
        // notesFile() serves for the import source here and is called again two lines on. The
        // import has ended by then, so it may lose its file.
        QCOMPARE(velmoBook({QStringLiteral("import"), notesFile(book), db}).status, 0);
        // The sample may bring notes of its own. With --replace the sections start from the first
        // note, so the second merge has a different note to put over each.
        QCOMPARE(velmoBook({QStringLiteral("merge-notes"), db, notesFile(first), QStringLiteral("--replace")}).status,
                 0);
        const QByteArray before = checksum(db);
        const QString others = notesFile(second);
        // These limits stand by themselves and are not added to the size of the book as in the
        // test above, so they are reached by what is written beside the book.
        for (const qint64 limit : {qint64(64 * 1024), qint64(1024 * 1024)}) {
            const Run run =
                velmoBookWithFileLimit(limit, {QStringLiteral("merge-notes"), db, others, QStringLiteral("--replace")});
            QVERIFY2(run.status == 2, qPrintable(run.err));
            // The next user plays back any journal left, and finds the book's notes as they were.
            QCOMPARE(velmoBook({QStringLiteral("notes"), db}).status, 0);
            // The run before this line has opened the book and so had its chance to roll back. A
            // journal still there, or a changed byte, would mean that part of the merge stayed.
            QVERIFY(!QFile::exists(db + QStringLiteral("-journal")));
            QCOMPARE(checksum(db), before);
        }
    }

    // While merge-notes writes the book, what would write it too, or open it, names merge-notes.
    void whatHoldsTheBookIsNamed() {
        const QString book = newEdition();
        // None of the 2,000 IDs is in the book, so each gives a line of some 60 characters, about
        // 120 KB together. A pipe on Linux holds 64 KB by default.
        QByteArray notes = "ID\tpage\troman\tnote\n";
        for (int id = 1000; id < 3000; ++id)
            notes += QByteArray::number(id) + "\t\\N\t\\N\tlost\n";
        // The list of the notes skipped is more than a pipe holds: merge-notes waits there, the book held.
        StalledRun merging({QStringLiteral("merge-notes"), book, notesFile(notes)});
        // The program takes some time to start and to lock the book, so the holder is asked for
        // again and again until the name appears or the time runs out.
        QTRY_COMPARE(velmo::data::BookLock(book).holder(), QStringLiteral("velmo-book merge-notes"));
        // --force rules out the complaint that the book exists. The source is a notes file, which
        // an import would refuse for its header, so the lock has to be reported ahead of that.
        const Run imported = velmoBook({QStringLiteral("import"), QStringLiteral("--force"), notesFile(notes), book});
        QCOMPARE(imported.status, 2);
        QCOMPARE(imported.err, QStringLiteral("velmo-book: %1 is being written by velmo-book merge-notes; let it "
                                              "finish first.\n")
                                   .arg(QDir::toNativeSeparators(book)));
        const Run again = velmoBook({QStringLiteral("merge-notes"), book, notesFile(kNotesFile)});
        QCOMPARE(again.err, QStringLiteral("velmo-book: %1 is being written by velmo-book merge-notes; let it "
                                           "finish first.\n")
                                .arg(QDir::toNativeSeparators(book)));
        // Finishing lets the stalled run go on to its end. Its status is 1, as no line found a
        // section.
        QCOMPARE(merging.finish(), 1);
    }

    void explainsItself() {
        for (const char* command : {"notes", "merge-notes"}) {
            const Run run = velmoBook({QLatin1String(command), QStringLiteral("--help")});
            QCOMPARE(run.status, 0);
            // The blank after the name matters: it makes sure that the whole command name is
            // printed in the usage line.
            QVERIFY(run.out.startsWith("Usage: velmo-book " + QByteArray(command) + ' '));
        }
        // The book named here does not exist. The missing argument is told first, before the path
        // is looked at.
        const Run wrong = velmoBook({QStringLiteral("merge-notes"), path("new.mdb")});
        QCOMPARE(wrong.status, 2);
        QVERIFY2(wrong.err.startsWith(
                     QStringLiteral("velmo-book: merge-notes needs a book, DB, and a notes file, NOTES.tsv.\nUsage:")),
                 qPrintable(wrong.err));
    }
};

// The class is declared in a source file, so the code moc makes for its Q_OBJECT comes in through
// the .moc include, which has to stand below the class.
VELMO_TEST(NotesCommandsTest)
#include "tst_notes.moc"
