// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "data/store/Book.h"
#include "data/store/Marks.h"
#include "data/store/NoteMerge.h"
#include "data/store/ReaderWork.h"
#include "data/store/Sqlite.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sqlite3.h>

using namespace velmo::data;
using velmo::Status;

namespace {

// The line is the place in the notes file that a report can quote, and the ID is what the merge
// finds the section by. The other fields keep their defaults.
FiledNote filed(int line, qint64 id, const QString& note) {
    FiledNote n;
    n.line = line;
    n.section.id = id;
    n.section.note = note;
    return n;
}

} // namespace

// The tests reach one file from two sides: through Book, and through a second, plain SQLite
// connection that plays the other program.
class NoteMergeTest final : public QObject {
    Q_OBJECT

private slots:
    // The notes go in together or not at all: here the second section's note has been
    // changed by another program since it was read, so the first is not written either.
    void writesAllNotesOrNone() {
        QTemporaryDir dir;
        const QString path = velmo::test::makeBook(dir.filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        auto book = Book::open(path);
        QVERIFY2(book, qPrintable(book.error()));
        // Keys are reached by walking on from the first row: two steps lead to the third section
        // and two more to the fifth, the one with ID 5 that the SQL below changes.
        const Book::Key third = *(*book)->after(*(*book)->after(*(*book)->first()));
        const Book::Key fifth = *(*book)->after(*(*book)->after(third));
        // Read before the other program writes, so this is the note the caller believes to be in
        // the book.
        const std::optional<QString> shown = (*book)->read(fifth)->note;
        {
            sqlite::Database other;
            QVERIFY(other.open(path, SQLITE_OPEN_READWRITE));
            QVERIFY(other.exec("UPDATE tblMain SET note = 'written meanwhile' WHERE ID = 5"));
        }
        // Each entry holds the key, the note expected in the book and the new note. The third
        // section's expectation is met and would pass alone; the fifth's is not, since the file
        // now holds "written meanwhile", and that fails the whole call.
        const Status written =
            (*book)->writeNotes({{third, std::nullopt, QStringLiteral("a")}, {fifth, shown, QStringLiteral("b")}});
        QVERIFY(!written);
        QVERIFY2(written.error().contains(QStringLiteral("another program changed notes in the book meanwhile")),
                 qPrintable(written.error()));

        // Opened afresh, so the checks rest on the file and not on what the first object may hold
        // in memory.
        const auto reread = Book::open(path);
        QVERIFY(reread);
        QCOMPARE((*reread)->readAll()[2].note, std::optional<QString>());
        QCOMPARE((*reread)->readAll()[4].note, std::optional<QString>(QStringLiteral("written meanwhile")));
    }

    // What the merge decides it decides on the notes the file holds when it runs.
    void mergesIntoTheNotesAsTheFileHoldsThem() {
        QTemporaryDir dir;
        const QString path = velmo::test::makeBook(dir.filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        auto book = Book::open(path);
        QVERIFY2(book, qPrintable(book.error()));
        {
            // The change comes after the book was opened. A merge that judged by notes read at the
            // opening would miss it and could write "b" over the other program's text.
            sqlite::Database other;
            QVERIFY(other.open(path, SQLITE_OPEN_READWRITE));
            QVERIFY(other.exec("UPDATE tblMain SET note = 'written meanwhile' WHERE ID = 5"));
        }
        // The false leaves existing notes in place: section 3 has none and takes "a", while
        // section 5 has one by now and counts as Kept.
        const auto merged =
            mergeNotes(**book, {filed(2, 3, QStringLiteral("a")), filed(3, 5, QStringLiteral("b"))}, false);
        QVERIFY2(merged, qPrintable(merged.error()));
        QCOMPARE(merged->count(NoteOutcome::Written), 1);
        QCOMPARE(merged->count(NoteOutcome::Kept), 1);
        const auto reread = Book::open(path);
        QCOMPARE((*reread)->readAll()[2].note, std::optional<QString>(QStringLiteral("a")));
        QCOMPARE((*reread)->readAll()[4].note, std::optional<QString>(QStringLiteral("written meanwhile")));
    }

    // Velmo's own writes beside tblMain (merged bookmarks and marks, and the reader's
    // own) move the file's change counter on: the book's next open still trusts its
    // find index. Another program's write to the file is still caught after one of them.
    void ownTableWritesLeaveTheIndexTrusted() {
        QTemporaryDir dir;
        const QString path = velmo::test::makeBook(dir.filePath(QStringLiteral("velmo.mdb")), smallBookRows());
        QVERIFY((*Book::open(path))->hasCurrentIndex());
        // Without building, an index that has gone stale stays stale and shows in hasCurrentIndex.
        // An open that built it anew would hide the very failure this test looks for.
        Book::Options noBuild;
        noBuild.buildIndex = false;
        // Turns the report into a Status so that merges and single writes fit one table. Only a
        // failed merge becomes a failure; an entry that was skipped does not.
        const auto merged = [](Book& book, const WorkFile& file) {
            const auto report = mergeWork(book, file, false);
            return report ? Status() : Status::failure(report.error());
        };
        const auto made = QDateTime::currentDateTimeUtc();
        // The order matters, since all entries work on the same file: the removal of marks takes
        // those of the two entries before it, and the last two entries need the bookmark merged by
        // the first.
        const std::vector<std::pair<const char*, std::function<Status(Book&)>>> writes{
            {"merged bookmarks",
             [&](Book& book) {
                 // The lists of a WorkFile are notes, bookmarks and marks. The outer 2 is the line
                 // in the file, the 0 a key not yet given.
                 return merged(book, WorkFile{{}, {{2, {0, QStringLiteral("home"), 2, 3, {}, made}}}, {}});
             }},
            {"merged marks",
             [&](Book& book) {
                 return merged(book, WorkFile{{}, {}, {{2, {0, 3, 0, 4, MarkColour::Green, made, QString()}}}});
             }},
            {"a mark made",
             [&](Book& book) {
                 const auto key = addPassageMark(book, {0, 5, 0, 4, MarkColour::Pink, made, QString()});
                 return key ? Status() : Status::failure(key.error());
             }},
            {"marks removed",
             [](Book& book) {
                 const auto marks = passageMarks(book);
                 std::vector<qint64> keys;
                 for (const PassageMark& mark : *marks)
                     keys.push_back(mark.key);
                 return removePassageMarks(book, keys);
             }},
            {"a bookmark renamed",
             [](Book& book) {
                 return renameNamedBookmark(book, namedBookmarks(book)->at(0).key, QStringLiteral("away"));
             }},
            {"a bookmark removed",
             [](Book& book) { return removeNamedBookmark(book, namedBookmarks(book)->at(0).key); }},
        };
        for (const auto& [what, write] : writes) {
            {
                // The book is closed at the end of this block, because the question is what the
                // next open makes of the file.
                const auto book = Book::open(path, noBuild);
                QVERIFY(book);
                const Status written = write(**book);
                QVERIFY2(written, qPrintable(written.error()));
            }
            QVERIFY2((*Book::open(path, noBuild))->hasCurrentIndex(), what);
        }

        {
            // A new table changes the file but leaves tblMain alone, so the rows themselves give
            // no hint of the foreign write.
            sqlite::Database other;
            QVERIFY(other.open(path, SQLITE_OPEN_READWRITE));
            QVERIFY(other.exec("CREATE TABLE theirs (x)"));
        }
        {
            // Velmo's own write now follows the foreign one. If it simply recorded the latest
            // change counter as its own, the foreign change would be covered up and the index
            // below would wrongly count as current.
            const auto book = Book::open(path, noBuild);
            QVERIFY(addPassageMark(**book, {0, 8, 0, 4, MarkColour::Blue, made, QString()}));
        }
        QVERIFY(!(*Book::open(path, noBuild))->hasCurrentIndex());
    }
};

VELMO_TEST(NoteMergeTest)
#include "tst_notemerge.moc"
