// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "data/finding/BookCursor.h"
#include "data/store/Sqlite.h"
#include "support/Files.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace velmo::data;
using velmo::test::readFile;

namespace {

// Exercises BookCursor against a small book file made anew for each test: moves, finds, record
// sources, marks, the deferred count and the writing of notes. init builds the file and opens a
// cursor on it, and the handler connected in openCursor logs the row and the no-match flag at each
// reposition notice, so that tests compare whole sequences of notices and not just where the
// cursor ends. What reached the disk is checked through reread, which opens the file apart from
// the cursor. Some tests hold the file from a second SQLite connection, take away rights or write
// from a forked process to make a note write fail.
Criterion bodyLike(const QString& pattern) {
    return Criterion::like(Field::Body, pattern);
}

// Gives -1 when the cursor stands on no row. The ID of a row is dereferenced unchecked, so books
// used here need an ID in each row the cursor can reach.
qint64 currentId(const BookCursor& cursor) {
    return cursor.current() ? *cursor.current()->id : -1;
}

// The book as the file now holds it.
std::shared_ptr<Book> reread(const QString& path) {
    // A failed open becomes a null pointer, and callers dereference the result directly: use it
    // only on a file the test expects to open.
    auto book = Book::open(path);
    return book ? *book : nullptr;
}

} // namespace

// QtTest runs the private slots as tests, with init before and cleanup after each one; a slot
// whose name ends in _data supplies the rows its namesake runs with, and init and cleanup go
// around each of those rows too.
class BookCursorTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Declared after m_dir and so destroyed before it: the book is closed before its directory is
    // removed.
    std::unique_ptr<BookCursor> m_cursor;
    // What the cursor showed while each reposition notice ran: the ID (-1 for
    // none) and the no-match flag.
    std::vector<std::pair<qint64, bool>> m_seen;

    void openCursor() {
        m_cursor = std::make_unique<BookCursor>();
        // Connected before the open, so that the notice raised by opening is logged as well;
        // opensOnTheFirstRowAndSaysSo counts on it.
        connect(m_cursor.get(), &BookCursor::repositioned, this,
                [this] { m_seen.emplace_back(currentId(*m_cursor), m_cursor->noMatch()); });
        m_cursor->setDatabasePath(m_path);
        QVERIFY(m_cursor->open());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("velmo.mdb"));
        QVERIFY(!velmo::test::makeBook(m_path, smallBookRows()).isEmpty());
        // Emptied before the open, not after it: the log then starts with the notice of the open
        // itself and holds nothing of the test before.
        m_seen.clear();
        openCursor();
    }

    void cleanup() {
        // The cursor goes first, so the book is closed before the rights of its file change and
        // before the next init replaces the directory.
        m_cursor.reset();
        // Gives back the write right a read-only test took away; some platforms refuse to delete a
        // read-only file, and the temporary directory has to go. A test may also have left no
        // file.
        if (QFile::exists(m_path))
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void opensOnTheFirstRowAndSaysSo() {
        QCOMPARE(currentId(*m_cursor), 1);
        // Exactly one notice for the open, raised when row 1 was already current.
        QCOMPARE(m_seen, (std::vector<std::pair<qint64, bool>>{{1, false}}));
        QCOMPARE(m_cursor->recordCount(), 8);
        QCOMPARE(m_cursor->recordSource(), QStringLiteral("tblMain"));
        QVERIFY(m_cursor->isTable());
        QVERIFY(!m_cursor->eof());
        QVERIFY(!m_cursor->bof());
    }

    // Besides its rows the cursor has two places to stand, before the first (bof) and past the
    // last (eof). A further step outward stays there, and one step back inward lands on the
    // nearest row, 1 or 8.
    void movesStepPastTheEndsAndBack() {
        m_seen.clear();
        m_cursor->movePrevious();
        QVERIFY(m_cursor->bof());
        QVERIFY(!m_cursor->eof());
        QVERIFY(!m_cursor->current());
        m_cursor->movePrevious();
        QVERIFY(m_cursor->bof());
        m_cursor->moveNext();
        QCOMPARE(currentId(*m_cursor), 1);
        m_cursor->moveLast();
        QCOMPARE(currentId(*m_cursor), 8);
        m_cursor->moveNext();
        QVERIFY(m_cursor->eof());
        QVERIFY(!m_cursor->bof());
        // Past the ends a known column name gives an invalid variant, since there is no row to
        // read.
        QVERIFY(!m_cursor->field(u"body").isValid());
        m_cursor->moveNext();
        QVERIFY(m_cursor->eof());
        m_cursor->movePrevious();
        QCOMPARE(currentId(*m_cursor), 8);
        m_cursor->moveFirst();
        QCOMPARE(currentId(*m_cursor), 1);
        // One notice per move, raised after the row changed.
        const std::vector<std::pair<qint64, bool>> expected{{-1, false}, {-1, false}, {1, false}, {8, false},
                                                            {-1, false}, {-1, false}, {8, false}, {1, false}};
        QCOMPARE(m_seen, expected);
    }

    void readsColumnsByNameWithoutRegardToCase() {
        m_cursor->moveNext();
        QCOMPARE(m_cursor->field(u"ROMAN").toString(), QStringLiteral("I"));
        QCOMPARE(m_cursor->field(u"Body").toString(), QStringLiteral("In the beginning was love."));
        QCOMPARE(m_cursor->field(u"page").toLongLong(), 3);
        QCOMPARE(m_cursor->field(u"id").toLongLong(), 2);
        // A name that is no column gives an invalid variant instead of an error.
        QVERIFY(!m_cursor->field(u"chapter").isValid());
        m_cursor->moveFirst();
        QVERIFY(m_cursor->field(u"note").isNull());
    }

    // The pattern matches rows 2, 3, 4 and 8. findNext and findPrevious begin beside the current
    // row, so the row just found is not found again, while findFirst and findLast search from the
    // ends wherever the cursor stands.
    void findsInEachDirection() {
        const Criterion love = bodyLike(QStringLiteral("*love*"));
        m_cursor->findFirst(love);
        QCOMPARE(currentId(*m_cursor), 2);
        m_cursor->findNext(love);
        QCOMPARE(currentId(*m_cursor), 3);
        m_cursor->findNext(love);
        QCOMPARE(currentId(*m_cursor), 4);
        m_cursor->findNext(love);
        QCOMPARE(currentId(*m_cursor), 8);
        m_cursor->findPrevious(love);
        QCOMPARE(currentId(*m_cursor), 4);
        m_cursor->moveFirst();
        m_cursor->findLast(love);
        QCOMPARE(currentId(*m_cursor), 8);
        m_cursor->findFirst(Criterion::numberEquals(Field::Page, 4));
        QCOMPARE(currentId(*m_cursor), 3);
        m_cursor->findFirst(Criterion::textEquals(Field::Roman, QStringLiteral("part two")));
        QCOMPARE(currentId(*m_cursor), 6);
        m_cursor->findFirst(Criterion::like(Field::Note, QStringLiteral("*love*")));
        QCOMPARE(currentId(*m_cursor), 7);
        QVERIFY(!m_cursor->noMatch());
    }

    void aFailedFindStaysAndRaisesTheNoticeWithTheFlag() {
        const Criterion love = bodyLike(QStringLiteral("*love*"));
        // Row 8 is the last match, so the findNext below has nothing left to reach.
        m_cursor->findLast(love);
        m_seen.clear();
        m_cursor->findNext(love);
        QCOMPARE(currentId(*m_cursor), 8);
        QVERIFY(m_cursor->noMatch());
        m_cursor->findFirst(Criterion::numberEquals(Field::ID, 57));
        QCOMPARE(currentId(*m_cursor), 8);
        // No page is a fraction, so 12.5 has to fail and not be rounded or cut to a whole page.
        m_cursor->findFirst(Criterion::numberEquals(Field::Page, 12.5));
        QCOMPARE(currentId(*m_cursor), 8);
        QCOMPARE(m_seen, (std::vector<std::pair<qint64, bool>>{{8, true}, {8, true}, {8, true}}));
        // The flag tells of the find just made: the next move clears it.
        m_cursor->moveFirst();
        QVERIFY(!m_cursor->noMatch());
        // From row 1 there is no row before it to search, so this fails although later rows match.
        m_cursor->findPrevious(love);
        QVERIFY(m_cursor->noMatch());
        QCOMPARE(currentId(*m_cursor), 1);
    }

    // Before the first row, findNext searches from row 1 on and reaches 2. Past the last, findNext
    // fails and leaves the cursor at eof, while findPrevious takes in the last row itself and so
    // lands on 8.
    void findsFromPastTheEnds() {
        const Criterion love = bodyLike(QStringLiteral("*love*"));
        m_cursor->movePrevious();
        m_cursor->findNext(love);
        QCOMPARE(currentId(*m_cursor), 2);
        m_cursor->moveLast();
        m_cursor->moveNext();
        m_cursor->findNext(love);
        QVERIFY(m_cursor->noMatch());
        QVERIFY(m_cursor->eof());
        m_cursor->findPrevious(love);
        QCOMPARE(currentId(*m_cursor), 8);
    }

    void aQueryNarrowsTheRowsUntilTheTableComesBack() {
        m_cursor->moveLast();
        // Row 8 holds love but not fire, so this mark lies outside the query set next.
        const BookCursor::Mark outside = m_cursor->bookmark();
        m_seen.clear();
        m_cursor->setRecordSource(bodyLike(QStringLiteral("*fire*")));
        // The record source is what was set; the rows change at the refresh.
        QCOMPARE(m_cursor->recordCount(), 8);
        QVERIFY(m_seen.empty());
        m_cursor->refresh();
        QCOMPARE(m_cursor->recordSource(), QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*fire*'"));
        QVERIFY(!m_cursor->isTable());
        QCOMPARE(m_cursor->recordCount(), 2);
        // The refresh raises a single notice, on the first row of the query: of rows 4 and 5, that
        // is 4.
        QCOMPARE(m_seen, (std::vector<std::pair<qint64, bool>>{{4, false}}));
        m_cursor->findFirst(bodyLike(QStringLiteral("*love*")));
        QCOMPARE(currentId(*m_cursor), 4);
        // Finds stay within the query: row 8 matches the pattern too but is not among rows 4 and
        // 5, so the search ends without a match.
        m_cursor->findNext(bodyLike(QStringLiteral("*love*")));
        QVERIFY(m_cursor->noMatch());
        m_cursor->moveNext();
        QCOMPARE(currentId(*m_cursor), 5);
        m_cursor->moveNext();
        QVERIFY(m_cursor->eof());
        // A mark of a row outside the query leaves the cursor where it is.
        m_cursor->moveFirst();
        QVERIFY(!m_cursor->setBookmark(outside));
        QCOMPARE(currentId(*m_cursor), 4);

        // No criterion means the whole table; like any new source it takes effect at the refresh,
        // which puts the cursor back on row 1.
        m_cursor->setRecordSource(std::nullopt);
        m_cursor->refresh();
        QCOMPARE(m_cursor->recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(m_cursor->recordCount(), 8);
        QCOMPARE(currentId(*m_cursor), 1);
    }

    // A query reads the rows of its first page first and the rest when they are
    // asked for: moving, marks, finds and the count all see every row of it, as
    // they were when the query was refreshed, with or without the find index.
    void aLongQueryHasEveryRowWhereverItIsAsked_data() {
        QTest::addColumn<bool>("index");
        QTest::newRow("through the index") << true;
        QTest::newRow("through the column") << false;
    }
    void aLongQueryHasEveryRowWhereverItIsAsked() {
        QFETCH(bool, index);
        std::vector<Section> rows;
        std::vector<qint64> fire;
        // Each third row matches: 3, 6 and so on to 198, which makes 66 rows.
        for (qint64 id = 1; id <= 200; ++id) {
            const bool hit = id % 3 == 0;
            rows.push_back(velmo::test::section(id, 3 + id / 10, QString(),
                                                hit ? QStringLiteral("A fire of %1.").arg(id)
                                                    : QStringLiteral("Water of %1.").arg(id)));
            if (hit)
                fire.push_back(id);
        }
        QVERIFY(!velmo::test::makeBook(m_path, rows).isEmpty());
        const Criterion query = bodyLike(QStringLiteral("*fire*"));
        const auto walk = [&] {
            std::vector<qint64> seen;
            for (m_cursor->moveFirst(); !m_cursor->eof(); m_cursor->moveNext())
                seen.push_back(currentId(*m_cursor));
            return seen;
        };
        // Each run starts with a fresh cursor and puts a different question first, because the
        // first question after the refresh is the one that meets rows not yet read. Asked in one
        // run, the later questions would find the rows already there.
        for (int run = 0; run < 5; ++run) {
            m_cursor = std::make_unique<BookCursor>();
            auto book = Book::open(m_path, Book::Options{.buildIndex = index, .progress = {}});
            QVERIFY(book);
            m_cursor->open(*book);
            // Makes sure the run takes the path its data row names; otherwise both rows could pass
            // through the same one.
            QCOMPARE(m_cursor->book()->hasCurrentIndex(), index);
            m_cursor->setRecordSource(query);
            m_cursor->refresh();
            QCOMPARE(currentId(*m_cursor), fire.front());
            switch (run) {
            case 0:
                QCOMPARE(walk(), fire);
                break;
            case 1:
                QCOMPARE(m_cursor->recordCount(), int(fire.size()));
                break;
            case 2:
                m_cursor->moveLast();
                QCOMPARE(currentId(*m_cursor), fire.back());
                break;
            case 3:
                // An ID serves as the mark here, as the rows are stored in ID order from 1.
                // fire[60] is 61 * 3 = 183, far into the query; 184 is in the book but not in the
                // query, so its mark is refused.
                QVERIFY(m_cursor->setBookmark(fire[60]));
                QCOMPARE(currentId(*m_cursor), fire[60]);
                QVERIFY(!m_cursor->setBookmark(fire[60] + 1));
                break;
            case 4:
                // The pattern wants a 1, one more character and the full stop, that is a tens
                // digit of 1. Among the multiples of three these are 12, 15, 18, 111, 114 and 117,
                // and the last is 117.
                QVERIFY(m_cursor->findLast(bodyLike(QStringLiteral("*1?.*"))));
                QCOMPARE(currentId(*m_cursor), 117);
                // Here the 1 must follow "of ", which leaves the two-digit numbers 12, 15 and 18;
                // going back from 117, 18 comes first.
                m_cursor->findPrevious(bodyLike(QStringLiteral("*of 1?.*")));
                QCOMPARE(currentId(*m_cursor), 18);
                break;
            }
            // Whatever was asked first, a full walk must still give each row once and in order,
            // with none skipped or read twice where the reading was taken up again.
            QCOMPARE(walk(), fire);
            QCOMPARE(m_cursor->recordCount(), int(fire.size()));
        }
    }

    // A long query's rows past its first page are read between the events, a slice
    // at a time, and counted() says when they all are. Another program holding the
    // book meanwhile holds the count back (no short count, no wait, no message); it
    // is read on once the book is free.
    void aLongQueryIsCountedBetweenTheEventsEvenOverAHeldBook() {
        std::vector<Section> rows;
        for (qint64 id = 1; id <= 300; ++id)
            rows.push_back(velmo::test::section(id, 1 + id / 10, QString(),
                                                id % 3 == 0 ? QStringLiteral("A fire of %1.").arg(id)
                                                            : QStringLiteral("Water of %1.").arg(id)));
        QVERIFY(!velmo::test::makeBook(m_path, rows).isEmpty());
        // A new cursor for the file just remade; the one from init was opened on the small book.
        openCursor();
        // The spies are in place before the refresh, so no signal can slip by unseen.
        QSignalSpy counted(m_cursor.get(), &BookCursor::counted);
        QSignalSpy busy(m_cursor.get(), &BookCursor::bookBusy);
        m_cursor->setRecordSource(bodyLike(QStringLiteral("*fire*")));
        m_cursor->refresh();
        // Holds only while the 100 matching rows are more than a first page. The lock is taken
        // below before the test goes back to the event loop, so the count cannot end in between.
        QVERIFY(!m_cursor->countKnown());

        sqlite::Database other;
        QVERIFY(other.open(m_path, SQLITE_OPEN_READWRITE));
        // With a rollback journal an exclusive transaction shuts out readers too; BEGIN IMMEDIATE
        // would let the count read on and end.
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        // Nothing to wait for: the count is tried while the book is held, and must not end.
        QTest::qWait(400);
        QVERIFY(!m_cursor->countKnown());
        QCOMPARE(counted.count(), 0);
        QCOMPARE(busy.count(), 0);
        QVERIFY(other.exec("ROLLBACK"));

        // Runs the event loop until the signal comes, which the remaining slices need to be read
        // at all.
        QTRY_COMPARE(counted.count(), 1);
        QVERIFY(m_cursor->countKnown());
        // Asked only once the count is known: recordCount fetches the missing rows itself and
        // would hide a count that had stopped.
        QCOMPARE(m_cursor->recordCount(), 100);
        // Reading the rest in the background leaves the cursor on the first row of the query.
        QCOMPARE(currentId(*m_cursor), 3);
        QCOMPARE(busy.count(), 0);
    }

    void aQueryWithoutRowsStandsPastBothEnds() {
        m_seen.clear();
        m_cursor->setRecordSource(bodyLike(QStringLiteral("*zebra*")));
        m_cursor->refresh();
        QCOMPARE(m_seen, (std::vector<std::pair<qint64, bool>>{{-1, false}}));
        QVERIFY(m_cursor->eof());
        QVERIFY(m_cursor->bof());
        QCOMPARE(m_cursor->recordCount(), 0);
        m_cursor->moveFirst();
        m_cursor->moveNext();
        // Even a pattern that takes any text finds nothing, as the search covers the rows of the
        // query and there are none.
        m_cursor->findFirst(bodyLike(QStringLiteral("*")));
        QVERIFY(m_cursor->noMatch());
        QVERIFY(m_cursor->eof() && m_cursor->bof());
        // The mark of no row is -1, which setBookmark refuses, as marksReturnToTheirRow checks.
        QCOMPARE(m_cursor->bookmark(), BookCursor::Mark(-1));
    }

    void marksReturnToTheirRow() {
        m_cursor->findFirst(Criterion::numberEquals(Field::ID, 3));
        const BookCursor::Mark mark = m_cursor->bookmark();
        m_cursor->moveLast();
        m_seen.clear();
        QVERIFY(m_cursor->setBookmark(mark));
        QCOMPARE(m_seen, (std::vector<std::pair<qint64, bool>>{{3, false}}));
        // The refresh puts the cursor back on the first row, so the mark has to work against the
        // rows read anew.
        m_cursor->refresh();
        QVERIFY(m_cursor->setBookmark(mark));
        QCOMPARE(currentId(*m_cursor), 3);
        m_seen.clear();
        QVERIFY(!m_cursor->setBookmark(-1));
        QVERIFY(!m_cursor->setBookmark(1000));
        QCOMPARE(currentId(*m_cursor), 3);
        // A refused mark leaves the row alone but still raises its notice, one for each of the two
        // calls.
        QCOMPARE(m_seen.size(), std::size_t(2));

        // Both cursors share one open book. A mark belongs to the row and not to the cursor that
        // gave it, while the position is each cursor's own.
        BookCursor second;
        second.open(m_cursor->book());
        QCOMPARE(currentId(second), 1);
        QVERIFY(second.setBookmark(mark));
        QCOMPARE(currentId(second), 3);
    }

    void aNoteIsWrittenWhenTheCursorLeavesTheRow() {
        m_cursor->editNote(QStringLiteral("mine\r\nand more"));
        QVERIFY(m_cursor->hasPendingNote());
        // The cursor shows the pending text as the column's value before the file has it.
        QCOMPARE(m_cursor->field(u"note").toString(), QStringLiteral("mine\r\nand more"));
        QVERIFY(!reread(m_path)->readAll()[0].note); // not yet in the file
        m_cursor->moveNext();
        QVERIFY(!m_cursor->hasPendingNote());
        QCOMPARE(*reread(m_path)->readAll()[0].note, QStringLiteral("mine\r\nand more"));

        // A find that lands elsewhere, a mark and a refresh write it as well.
        m_cursor->editNote(QStringLiteral("two"));
        m_cursor->findLast(bodyLike(QStringLiteral("*love*")));
        m_cursor->editNote(QStringLiteral("eight"));
        m_cursor->findFirst(Criterion::numberEquals(Field::ID, 3));
        const BookCursor::Mark third = m_cursor->bookmark();
        m_cursor->moveFirst();
        m_cursor->editNote(QStringLiteral("one"));
        m_cursor->setBookmark(third);
        m_cursor->editNote(QStringLiteral("three"));
        m_cursor->refresh();
        const auto book = reread(m_path);
        QCOMPARE(*book->readAll()[0].note, QStringLiteral("one"));
        QCOMPARE(*book->readAll()[1].note, QStringLiteral("two"));
        QCOMPARE(*book->readAll()[7].note, QStringLiteral("eight"));
        QCOMPARE(*book->readAll()[2].note, QStringLiteral("three"));
        QCOMPARE(*m_cursor->book()->readAll()[2].note, QStringLiteral("three"));
    }

    void aNoteIsWrittenOnFlushAndOnClose() {
        m_cursor->editNote(QStringLiteral("flushed"));
        // A flush writes without leaving the row, unlike the moves in the test before.
        QVERIFY(m_cursor->flushNote());
        QCOMPARE(*reread(m_path)->readAll()[0].note, QStringLiteral("flushed"));
        m_cursor->moveLast();
        m_cursor->editNote(QStringLiteral("closed"));
        m_cursor->close();
        QVERIFY(!m_cursor->isOpen());
        QCOMPARE(*reread(m_path)->readAll()[7].note, QStringLiteral("closed"));
    }

    void aNoteShownButNotChangedIsNotWritten() {
        m_cursor->moveNext();
        m_cursor->editNote(QStringLiteral("first note changed"));
        // Back to the text the book holds for row 2: pending is judged against the stored note,
        // not by whether something was typed.
        m_cursor->editNote(QStringLiteral("first note"));
        QVERIFY(!m_cursor->hasPendingNote());
        m_cursor->moveFirst();
        m_cursor->editNote(QString()); // the NULL note shows as an empty box
        QVERIFY(!m_cursor->hasPendingNote());
        m_cursor->close();
        const auto book = reread(m_path);
        // An empty box over a NULL note must not turn the NULL into an empty text.
        QVERIFY(!book->readAll()[0].note);
    }

    void aNoteSearchSeesTheNoteJustTyped() {
        m_cursor->moveLast();
        m_cursor->editNote(QStringLiteral("a zebra"));
        // The find writes the pending note before it searches, so the current row can match by the
        // text just typed.
        m_cursor->findFirst(Criterion::like(Field::Note, QStringLiteral("*ZEBRA*")));
        QVERIFY(!m_cursor->noMatch());
        QCOMPARE(currentId(*m_cursor), 8);
        m_cursor->editNote(QStringLiteral("a zebra, and an ox"));
        // Nothing lies after row 8, so the cursor stays, yet the note is written all the same: the
        // write comes with the find, not with the change of row.
        m_cursor->findNext(Criterion::like(Field::Note, QStringLiteral("*ox*")));
        QVERIFY(m_cursor->noMatch());
        QCOMPARE(*reread(m_path)->readAll()[7].note, QStringLiteral("a zebra, and an ox"));
    }

    void aNoteThatCannotBeWrittenIsKeptAndTriedAgain() {
        // Another program holds the file locked.
        velmo::data::sqlite::Database other;
        QVERIFY(other.open(m_path, SQLITE_OPEN_READWRITE));
        // Takes the write lock but leaves readers in, so the move below can still read row 2 while
        // the note write is refused.
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        QSignalSpy failed(m_cursor.get(), &BookCursor::noteWriteFailed);
        m_cursor->editNote(QStringLiteral("precious"));
        m_cursor->moveNext();
        QCOMPARE(failed.count(), 1);
        const QString message = failed.at(0).at(0).toString();
        QVERIFY2(message.contains(QDir::toNativeSeparators(m_path)), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral(": another program is using the book.")), qPrintable(message));
        // The failed write does not hold the cursor back: it moves on and keeps the note for row 1
        // pending.
        QCOMPARE(currentId(*m_cursor), 2);
        QVERIFY(m_cursor->hasPendingNote());
        QVERIFY(other.exec("ROLLBACK"));
        other.close();
        // The next move tries the kept note again. The lock is gone, so it is written and the
        // failure count stays at one.
        m_cursor->movePrevious();
        QCOMPARE(m_cursor->field(u"note").toString(), QStringLiteral("precious"));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!m_cursor->hasPendingNote());
        QCOMPARE(*reread(m_path)->readAll()[0].note, QStringLiteral("precious"));
    }

    // A book whose disk (or folder) can no longer be written since it was opened: SQLite cannot make the journal a
    // write needs and calls that "unable to open database file"; the reader is told what happened instead.
    void aBookWhoseDiskCanNoLongerBeWrittenSaysSoAndKeepsTheNote() {
#ifndef Q_OS_UNIX
        QSKIP("the book is written by a forked process of another user");
#else
        // Closed before the fork, since an SQLite connection must not be carried over into a child
        // process.
        m_cursor.reset();
        const QString folder = m_dir->path();
        // Root writes everywhere: the book is written by a process of an ordinary user.
        constexpr uid_t kNobody = 65534;
        // Rights do not bind root, so the chmod in the child would stop nothing unless the child
        // gives up that user.
        const bool root = geteuid() == 0;
        if (root)
            QVERIFY(chown(folder.toLocal8Bit().constData(), kNobody, kNobody) == 0 &&
                    chown(m_path.toLocal8Bit().constData(), kNobody, kNobody) == 0);
        // The child does the work and reports by its exit code: 3 for the user not changed, 4 for
        // a book not opened for writing, 5 for the chmod, 6 for another message, 7 for a note not
        // kept. It leaves through _exit, so the test's destructors do not run twice and remove the
        // directory under the parent.
        const pid_t child = fork();
        if (child == 0) {
            if (root && setuid(kNobody) != 0)
                _exit(3);
            BookCursor cursor;
            QString told;
            QObject::connect(&cursor, &BookCursor::noteWriteFailed,
                             [&told](const QString& message) { told = message; });
            cursor.setDatabasePath(m_path);
            if (!cursor.open() || cursor.book()->isReadOnly())
                _exit(4);
            cursor.noteToShow();
            cursor.editNote(QStringLiteral("typed"));
            // Only the folder loses its write right; the book file keeps its own, so it is the
            // journal that cannot be made.
            if (chmod(folder.toLocal8Bit().constData(), 0555) != 0)
                _exit(5);
            cursor.moveNext();
            const bool kept = cursor.hasPendingNote();
            // Given back before the result is judged, so that the parent can remove the directory
            // however the child ends from here on.
            chmod(folder.toLocal8Bit().constData(), 0755);
            const QString expected = QStringLiteral("Your note could not be saved in the book %1: the disk the book "
                                                    "is on, or its folder, can no longer be written (it was made "
                                                    "read-only or taken away since the book was opened); your note "
                                                    "is kept.")
                                         .arg(u'"' + QDir::toNativeSeparators(m_path) + u'"');
            if (told != expected) {
                qWarning("told: %s", qPrintable(told));
                _exit(6);
            }
            _exit(kept ? 0 : 7);
        }
        QVERIFY(child > 0);
        int status = -1;
        QVERIFY(waitpid(child, &status, 0) == child);
        // False if a signal ended the child, in which case its exit code would mean nothing.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
#endif
    }

    void aReadOnlyBookOpensAndRefusesNotesAloud() {
        m_cursor.reset();
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // Taken before the cursor opens the file, so the comparison at the end covers the open,
        // the refused writes and the close.
        const QByteArray before = readFile(m_path);
        openCursor();
        QVERIFY(m_cursor->book()->isReadOnly());
        QSignalSpy failed(m_cursor.get(), &BookCursor::noteWriteFailed);
        m_cursor->editNote(QStringLiteral("cannot stay"));
        m_cursor->moveNext();
        QCOMPARE(failed.count(), 1);
        const QString message = failed.at(0).at(0).toString();
        QVERIFY2(message.contains(QDir::toNativeSeparators(m_path)) && message.contains(QStringLiteral("read-only")),
                 qPrintable(message));
        m_cursor->movePrevious();
        // The refused text is still shown when the cursor comes back to the row, though the file
        // cannot take it.
        QCOMPARE(m_cursor->field(u"note").toString(), QStringLiteral("cannot stay"));
        QVERIFY(!m_cursor->flushNote());
        // Closes the cursor before the bytes are compared, so that anything the close might write
        // would be seen.
        m_cursor.reset();
        QCOMPARE(readFile(m_path), before);
    }

    // What another program writes into a note the reader is editing is put to the
    // reader, unless it is the very note the reader typed.
    void aNoteChangedElsewhereIsPutToTheReaderUnlessItIsTheSame_data() {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<bool>("asked");
        QTest::newRow("another note") << "theirs" << true;
        QTest::newRow("the same note") << "mine" << false;
    }

    void aNoteChangedElsewhereIsPutToTheReaderUnlessItIsTheSame() {
        QFETCH(QString, theirs);
        QFETCH(bool, asked);
        int questions = 0;
        // Counts the questions and answers false, which lets the other program's note stand.
        m_cursor->setNoteConflictQuestion([&](BookCursor::Mark, const std::optional<QString>&) {
            ++questions;
            return false;
        });
        QVERIFY(!m_cursor->noteToShow()); // the first section has no note
        m_cursor->editNote(QStringLiteral("mine"));
        const auto other = reread(m_path);
        const Book::Key first = *other->first();
        // The last argument is the note the writer takes to be stored, here none; the cursor's own
        // edit started from the same state, which makes the two collide.
        QCOMPARE(*other->writeNote(first, theirs, std::nullopt), NoteWrite::Written);
        // Succeeds in both cases: a conflict the reader has settled is no failed write, and
        // nothing stays pending after it.
        QVERIFY(m_cursor->flushNote());
        QCOMPARE(questions, asked ? 1 : 0);
        QVERIFY(!m_cursor->hasPendingNote());
        QCOMPARE(*reread(m_path)->read(first)->note, theirs);
    }

    void aSecondCursorOverTheSameBookSeesWrittenNotes() {
        BookCursor feast;
        feast.open(m_cursor->book());
        feast.setRecordSource(bodyLike(QStringLiteral("*love*")));
        feast.refresh();
        // Rows 2, 3, 4 and 8. This query and the position of feast leave m_cursor as it was,
        // although they share the book.
        QCOMPARE(feast.recordCount(), 4);
        m_cursor->editNote(QStringLiteral("shared"));
        m_cursor->moveNext();
        feast.findFirst(Criterion::numberEquals(Field::ID, 8));
        QCOMPARE(currentId(feast), 8);
        QCOMPARE(currentId(*m_cursor), 2);
        QCOMPARE(*feast.book()->readAll()[0].note, QStringLiteral("shared"));
    }

    void openingABadBookFails() {
        BookCursor cursor;
        cursor.setDatabasePath(m_dir->filePath(QStringLiteral("absent.mdb")));
        const velmo::Status opened = cursor.open();
        QVERIFY(!opened);
        QVERIFY(opened.error().contains(QStringLiteral("absent.mdb")));
        QVERIFY(!cursor.isOpen());
        // A cursor without a book stands past both ends, as one whose query has no rows does.
        QVERIFY(cursor.eof() && cursor.bof());
        // SQLite can create a missing file on opening; a mistyped path must not leave an empty
        // book behind.
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("absent.mdb"))));
    }
};

VELMO_TEST(BookCursorTest)
#include "tst_cursor.moc"
