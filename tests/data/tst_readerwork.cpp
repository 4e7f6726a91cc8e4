// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "data/store/Book.h"
#include "data/store/NoteBackups.h"
#include "data/store/NoteMerge.h"
#include "data/store/ReaderWork.h"
#include "data/store/Sqlite.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <functional>
#include <memory>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace velmo::data;

namespace {

// Gives a null pointer for a book that does not open; the reason is dropped here.
std::shared_ptr<Book> openBook(const QString& path) {
    auto book = Book::open(path);
    return book ? *book : nullptr;
}

// Page and roman stay unset and so appear as \N in the notes file. The key is not set either:
// addNamedBookmark returns the one the bookmark gets.
NamedBookmark bookmark(const QString& name, qint64 id, const QDateTime& made) {
    NamedBookmark b;
    b.name = name;
    b.id = id;
    b.made = made;
    return b;
}

// A file that cannot be opened gives the same empty array as an empty file, so comparing two
// results proves something only where one side is known to hold bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whole seconds matter: the notes file writes no fractions, and the time read back from it is
// compared with this one for equality.
const QDateTime kMade(QDate(2026, 12, 25), QTime(9, 30), QTimeZone::utc());

} // namespace

// Follows the reader's work out of the book into the notes file and the backups, and back into a
// book by way of the merge. The tests share nothing but the folder, which init renews for each of
// them.
class ReaderWorkTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Named bookmarks live in the book beside tblMain, which stays as it was, and travel
    // with the notes through the notes file into another book.
    void namedBookmarksRoundTripThroughTheNotesFile() {
        const auto book = openBook(velmo::test::makeBook(path("a.mdb"), smallBookRows()));
        QVERIFY(book);
        QVERIFY(addNamedBookmark(*book, bookmark(QStringLiteral("Where it begins"), 2, kMade)));
        // A raw tab or line break would split the line in a file of tab-separated fields. Both
        // must be written as escapes and become the real characters again when parsed.
        QVERIFY(addNamedBookmark(*book, bookmark(QStringLiteral("Tab\there & a line\nend"), 7, kMade.addDays(1))));
        // Added only to be removed, so that the counts and the file text below show that a removed
        // bookmark leaves nothing behind.
        const auto kept = addNamedBookmark(*book, bookmark(QStringLiteral("gone"), 8, kMade));
        QVERIFY(kept);
        QVERIFY(removeNamedBookmark(*book, *kept));
        // The 1 is the key of the first bookmark made in this new book. Renaming by key changes
        // the name alone; the section ID 2 and the date stay, as the file text below shows.
        QVERIFY(renameNamedBookmark(*book, 1, QStringLiteral("The beginning")));
        // tblMain keeps its five columns and its rows.
        QCOMPARE(book->readAll(), smallBookRows());

        const auto work = readReaderWork(*book);
        QVERIFY(work);
        QCOMPARE(work->notes.size(), std::size_t(2));
        QCOMPARE(work->bookmarks.size(), std::size_t(2));
        const QByteArray file = writeWorkFile(*work);
        QVERIFY(file.contains("[bookmarks]\nname\tID\tpage\troman\tmade\n"
                              "The beginning\t2\t\\N\t\\N\t2026-12-25T09:30:00Z\n"
                              "Tab\\there & a line\\nend\t7\t\\N\t\\N\t2026-12-26T09:30:00Z\n"));

        // Into another edition: section 7 is gone, section 2 has moved to page 30.
        auto rows = smallBookRows();
        // Index 6 is section 7. Erasing it does not move the rows before it, so index 1 is still
        // section 2.
        rows.erase(rows.begin() + 6);
        rows[1].page = 30;
        for (auto& row : rows)
            row.note.reset();
        const auto other = openBook(velmo::test::makeBook(path("b.mdb"), rows));
        QVERIFY(other);
        const auto parsed = parseWorkFile(file, QStringLiteral("notes.tsv"));
        QVERIFY2(parsed, qPrintable(parsed.error()));
        const auto report = mergeWork(*other, *parsed, false);
        QVERIFY(report);
        QCOMPARE(report->bookmarks.size(), std::size_t(2));
        QCOMPARE(report->bookmarks[0].outcome, NoteOutcome::Written);
        QCOMPARE(report->bookmarks[1].outcome, NoteOutcome::UnknownId);
        QVERIFY(mergeReportText(*report).contains(
            QStringLiteral("line 7 (the bookmark \"Tab\there & a line\nend\", ID 7): no section of the book has this "
                           "ID; skipped")));
        QVERIFY(mergeReportText(*report).contains(QStringLiteral("Bookmarks added: 1, already in the book: 0, "
                                                                 "skipped: 1.")));
        const auto carried = namedBookmarks(*other);
        QVERIFY(carried);
        QCOMPARE(carried->size(), std::size_t(1));
        QCOMPARE(carried->front().name, QStringLiteral("The beginning"));
        QCOMPARE(carried->front().made, kMade);
        // The file carries \N for the page, so the 30 can only come from the row that the section
        // ID finds in this book.
        QCOMPARE(carried->front().page, std::optional<qint64>(30)); // the page it has in this edition

        // A second merge finds it there.
        const auto again = mergeWork(*other, *parsed, false);
        QVERIFY(again);
        QCOMPARE(again->bookmarks[0].outcome, NoteOutcome::AlreadyThere);
        QCOMPARE(namedBookmarks(*other)->size(), std::size_t(1));
    }

    // Without bookmarks the output must equal that of writeNotesFile byte for byte, so not even an
    // empty [bookmarks] heading may be added.
    void aNotesFileWithoutBookmarksIsTheOldForm() {
        const auto book = openBook(velmo::test::makeBook(path("a.mdb"), smallBookRows()));
        QVERIFY(book);
        const auto work = readReaderWork(*book);
        QVERIFY(work);
        QCOMPARE(writeWorkFile(*work), writeNotesFile(work->notes));
    }

    void badBookmarkLinesAreTold_data() {
        QTest::addColumn<QByteArray>("bookmarks");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("no header") << QByteArray("[bookmarks]\n") << "line 4: the bookmarks begin with the header";
        QTest::newRow("wrong header") << QByteArray("[bookmarks]\nname\tID\n")
                                      << "line 4: the bookmarks begin with the header";
        // The fields are a, 2, 3 and I; the date is missing, which makes four.
        QTest::newRow("four fields") << QByteArray("[bookmarks]\nname\tID\tpage\troman\tmade\na\t2\t3\tI\n")
                                     << "line 5: 4 fields where a bookmark has five";
        QTest::newRow("bad ID") << QByteArray("[bookmarks]\nname\tID\tpage\troman\tmade\na\tx\t3\tI\t\\N\n")
                                << "line 5: the ID \"x\" is not a whole number";
        QTest::newRow("bad made") << QByteArray("[bookmarks]\nname\tID\tpage\troman\tmade\na\t2\t3\tI\tsoon\n")
                                  << "line 5: the made \"soon\" is no date and time";
        // The file holds a\q, with one backslash. An escape that is not known is refused and not
        // taken for a plain q.
        QTest::newRow("bad escape in a name")
            << QByteArray("[bookmarks]\nname\tID\tpage\troman\tmade\na\\q\t2\t3\tI\t\\N\n")
            << "line 5: the name field holds \"\\q\"";
    }
    void badBookmarkLinesAreTold() {
        QFETCH(QByteArray, bookmarks);
        QFETCH(QString, complaint);
        const auto parsed = parseWorkFile("ID\tpage\troman\tnote\n2\t3\tI\tfirst\n" + bookmarks, QStringLiteral("n"));
        QVERIFY(!parsed);
        QVERIFY2(parsed.error().contains(complaint), qPrintable(parsed.error()));
    }

    // The date a note last changed is written with the note, and is shown no longer once
    // another program has put another section in that row.
    void noteDatesGoWithTheirNotes() {
        const auto book = openBook(velmo::test::makeBook(path("a.mdb"), smallBookRows()));
        QVERIFY(book);
        const auto key = book->after(*book->first());
        QVERIFY(key);
        // The second taken off leaves room for a date kept without fractions. A note written at
        // 12:00:05.700 could then be dated 12:00:05, which lies before a start of 12:00:05.600.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QVERIFY(book->writeNote(*key, QStringLiteral("changed"), QStringLiteral("first note")));
        const Book::Key third = *book->after(*key);
        QVERIFY(book->writeNotes({{third, std::nullopt, QStringLiteral("new")}}));
        auto dates = noteDates(*book);
        QVERIFY(dates);
        // Both writeNote and writeNotes leave a date. The book also came with a note that neither
        // has touched, and that one has no date.
        QCOMPARE(dates->size(), 2);
        QVERIFY(dates->value(*key) >= before);
        QVERIFY(dates->contains(third));

        sqlite::Database db;
        QVERIFY(db.open(book->path(), SQLITE_OPEN_READWRITE));
        // The row stays and only its ID changes, from 2 to 99. A date looked up by the row's key
        // alone would now be shown for the wrong section, so the ID has to agree as well.
        QVERIFY(db.exec("UPDATE tblMain SET ID = 99 WHERE ID = 2"));
        dates = noteDates(*book);
        QVERIFY(dates);
        QVERIFY(!dates->contains(*key));
        QVERIFY(dates->contains(third));
    }

    void aDryRunWritesNothing() {
        const auto book = openBook(velmo::test::makeBook(path("a.mdb"), smallBookRows()));
        QVERIFY(book);
        WorkFile file;
        file.notes.push_back({2, {}});
        file.notes.back().section.id = 2;
        file.notes.back().section.note = QStringLiteral("other");
        file.bookmarks.push_back({4, bookmark(QStringLiteral("b"), 3, kMade)});
        // The third argument allows existing notes to be replaced and the fourth makes it a dry
        // run. The outcomes are those a real merge would give, Replaced and Written, while the
        // checks below find the book unchanged.
        const auto plan = mergeWork(*book, file, true, true);
        QVERIFY(plan);
        QCOMPARE(plan->notes.front().outcome, NoteOutcome::Replaced);
        QCOMPARE(plan->bookmarks.front().outcome, NoteOutcome::Written);
        QCOMPARE(book->readAll(), smallBookRows());
        QVERIFY(namedBookmarks(*book)->empty());
    }

    // A copy a day, and only of a book that holds work of the reader's.
    void aBackupIsMadeOncePerDay() {
        const QString folder = path("backups");
        const auto book = openBook(velmo::test::makeBook(path("a.mdb"), smallBookRows()));
        QVERIFY(book);
        // The result has two layers: the outer one tells whether the call succeeded, the inner one
        // holds the path of the copy and is empty when none was made. That is why the checks test
        // first and then *first.
        const auto first = backUpOncePerDay(*book, folder, kMade.toLocalTime());
        QVERIFY(first);
        QVERIFY(*first);
        QCOMPARE(readAll(**first), writeWorkFile(*readReaderWork(*book)));
        const auto sameDay = backUpOncePerDay(*book, folder, kMade.toLocalTime().addSecs(3600));
        QVERIFY(sameDay);
        QVERIFY(!*sameDay);
        const auto nextDay = backUpOncePerDay(*book, folder, kMade.toLocalTime().addDays(1));
        QVERIFY(nextDay);
        QVERIFY(*nextDay);
        const auto listed = listBackups(folder);
        QCOMPARE(listed.size(), std::size_t(2));
        QCOMPARE(listed[0].path, **nextDay); // newest first
        QCOMPARE(listed[0].notes, 2);
        QCOMPARE(listed[0].made, kMade.toLocalTime().addDays(1));

        auto rows = smallBookRows();
        for (auto& row : rows)
            row.note.reset();
        const auto empty = openBook(velmo::test::makeBook(path("empty.mdb"), rows));
        QVERIFY(empty);
        const auto none = backUpOncePerDay(*empty, path("other"), kMade);
        QVERIFY(none);
        QVERIFY(!*none);
        // With nothing to save, not even the folder is made.
        QVERIFY(!QFileInfo::exists(path("other")));
    }

    void theLastThirtyAreKeptAndTheOldestGoFirst() {
        const QString folder = path("backups");
        ReaderWork work;
        work.notes.push_back(velmo::test::section(1, 1, QStringLiteral("I"), QString(), QStringLiteral("n")));
        QDateTime now = kMade.toLocalTime();
        QStringList written;
        // This loop writes kBackupsKept + 2 copies and the twin below adds one, three more than
        // are kept. With a limit of 30 that makes 33, so written[0] to written[2] must go and
        // written[3] is the oldest left.
        for (int i = 0; i < kBackupsKept + 2; ++i) {
            const auto made = writeBackup(work, folder, now.addDays(i));
            QVERIFY(made);
            written << *made;
        }
        // Two in one second are both kept, the later one after the first.
        const auto twin = writeBackup(work, folder, now.addDays(kBackupsKept + 1));
        QVERIFY(twin);
        QVERIFY(twin->endsWith(QStringLiteral("-2.tsv")));
        written << *twin;
        const auto listed = listBackups(folder);
        QCOMPARE(listed.size(), std::size_t(kBackupsKept));
        QCOMPARE(listed.front().path, *twin);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!QFileInfo::exists(written[i]));
        QVERIFY(QFileInfo::exists(written[3]));
        // Files of other kinds in the folder are left alone and not listed.
        QVERIFY(QFile(QDir(folder).filePath("notes-mine.tsv")).open(QIODevice::WriteOnly));
        QCOMPARE(listBackups(folder).size(), std::size_t(kBackupsKept));
    }

    void aBackupThatCannotBeWrittenSaysWhy() {
        // A plain file in the folder's place makes the write fail for whoever runs the test, which
        // permission bits would not do for root.
        QFile blocker(path("backups"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        ReaderWork work;
        work.notes.push_back(velmo::test::section(1, 1, QStringLiteral("I"), QString(), QStringLiteral("n")));
        const auto made = writeBackup(work, path("backups"), kMade);
        QVERIFY(!made);
        // The message shows the path as the platform writes it, with backslashes on Windows, so
        // the expected text is converted the same way.
        QVERIFY2(made.error().startsWith(QStringLiteral("A copy of your notes could not be saved in %1")
                                             .arg(QDir::toNativeSeparators(path("backups")))),
                 qPrintable(made.error()));
    }

#ifdef Q_OS_UNIX
    // A writer killed in the middle of a backup leaves the backups before it whole and
    // the book as it was; what it was writing is not taken for a backup.
    void aKilledBackupLeavesTheOthersAndTheBook() {
        const QString folder = path("backups");
        std::vector<Section> rows;
        // The notes alone come to 3000 times 400, or 1,200,000 characters. That makes each backup
        // slow enough to write for the kill to fall inside one.
        for (int i = 1; i <= 3000; ++i)
            rows.push_back(velmo::test::section(i, i, QStringLiteral("S%1").arg(i), QStringLiteral("body"),
                                                QString(400, QChar(u'a' + i % 26))));
        const QString bookPath = velmo::test::makeBook(path("big.mdb"), rows);
        {
            const auto book = openBook(bookPath);
            QVERIFY(book);
            // The days are -10, -9 and -8 from kMade, well before the times the writer uses, so
            // its copies cannot share a name with these.
            for (int day = 0; day < 3; ++day)
                QVERIFY(backUpOncePerDay(*book, folder, kMade.toLocalTime().addDays(-10 + day)));
        }
        // As the first opening left it, with its find index.
        const QByteArray bookBefore = readAll(bookPath);
        const auto before = listBackups(folder);
        QCOMPARE(before.size(), std::size_t(3));
        std::vector<QByteArray> earlier;
        for (const Backup& b : before)
            earlier.push_back(readAll(b.path));

        // The child sends one byte through this pipe once it has read the book and is about to
        // start on the backups.
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t writer = fork();
        if (writer == 0) {
            // Opened without building an index and then only read from, so the child has no cause
            // to change the book file, which is compared byte for byte at the end.
            const auto book = Book::open(bookPath, Book::Options{.buildIndex = false, .progress = {}});
            const auto work = book ? readReaderWork(**book) : velmo::Result<ReaderWork>::failure({});
            const char byte = 1;
            if (work && write(ready[1], &byte, 1) == 1) {
                // Backup after backup, without end, until the kill; what the kill
                // leaves behind is what the parent checks.
                for (int i = 0;; ++i)
                    static_cast<void>(writeBackup(*work, folder, kMade.toLocalTime().addSecs(i), 100000));
            }
            // Reached only if the book could not be read or the byte not sent. _exit runs no
            // destructors, so the child neither deletes the folder the parent is using nor goes on
            // with the remaining tests.
            _exit(1);
        }
        QVERIFY(writer > 0);
        // The writer goes however the test ends.
        const std::unique_ptr<void, std::function<void(void*)>> stopWriter(reinterpret_cast<void*>(1), [writer](void*) {
            // A failing check returns from the function at once, so the clean-up hangs on a
            // destructor. The address 1 is never read; it is there because a unique_ptr calls its
            // deleter only for a pointer that is not null.
            kill(writer, SIGKILL);
            waitpid(writer, nullptr, 0);
        });
        // With the parent's own writing end closed, a child that dies early leaves no writer on
        // the pipe, and the read below returns 0 and does not wait for ever.
        close(ready[1]);
        char byte = 0;
        QCOMPARE(read(ready[0], &byte, 1), ssize_t(1));
        close(ready[0]);
        // The writer spends nearly all its time inside a write: a kill once it has made a few backups lands in one.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).entryList({QStringLiteral("notes-*.tsv")}, QDir::Files).size() >
                                     int(before.size()) + 3,
                                 20000);
        // SIGKILL cannot be caught, so the writer has no chance to tidy up. Waiting for it
        // afterwards makes sure that nothing is still being written when the folder is listed.
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);

        const auto after = listBackups(folder);
        // A file cut short may be lying in the folder, but whatever is listed as a backup must be
        // readable and hold all 3000 notes.
        for (const Backup& b : after) {
            QVERIFY2(b.readable, qPrintable(b.path));
            QCOMPARE(b.notes, 3000);
        }
        for (std::size_t i = 0; i < before.size(); ++i)
            QCOMPARE(readAll(before[i].path), earlier[i]);
        QCOMPARE(readAll(bookPath), bookBefore);
        const auto book = openBook(bookPath);
        QVERIFY(book);
        QCOMPARE(book->readAll(), rows);
    }
#endif
};

VELMO_TEST(ReaderWorkTest)
#include "tst_readerwork.moc"
