// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Book.h"
#include "data/store/NoteBackups.h"
#include "data/store/ReaderWork.h"
#include "support/Files.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"
#include "tools/VelmoBookRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace velmo::data;
using namespace velmo::test::velmobook;
using velmo::test::readFile;
using velmo::test::section;
using velmo::test::writeFile;

namespace {

// The new edition: section 3's note has a note of its own, section 4 is gone, section 9 is new.
const QByteArray kNewEdition = "ID\tpage\troman\tbody\tnote\n"
                               "1\t1\tI\tThe first, again.\t\\N\n"
                               "2\t2\tII\tThe second, corrected.\t\\N\n"
                               "3\t2\tIII\tThe third.\tthe editor's note\n"
                               "9\t5\tIX\tNew.\t\\N\n";

// Takes the backup's path out of what the program said. The closing full stop and line end are
// matched outside the capture, so they do not become part of the path; without such a message the
// result is empty, which the tests check before they use it.
QString savedIn(const QString& err) {
    const QRegularExpression said(QStringLiteral("the notes of .* were saved in (.*)\\.\n"));
    const auto match = said.match(err);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// Each test runs the real program on the book and source file that init() makes, then looks at its
// messages, the backup it names and the book it leaves.
class ImportNotesTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db, m_source;
    // The reader's notes and bookmark as writeWorkFile() gives them before any import; a backup
    // must hold these very bytes.
    QByteArray m_work;

private slots:
    void init() {
        // QtTest calls init() before each test function, so each starts in a new folder; replacing
        // the pointer also removes the folder of the test before.
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = velmo::test::makeBook(
            m_dir->filePath(QStringLiteral("velmo.mdb")),
            {section(1, 1, QStringLiteral("I"), QStringLiteral("The first."), QStringLiteral("mine, on one")),
             section(2, 2, QStringLiteral("II"), QStringLiteral("The second.")),
             section(3, 2, QStringLiteral("III"), QStringLiteral("The third."), QStringLiteral("mine, on three")),
             section(4, 3, QStringLiteral("IV"), QStringLiteral("The fourth."), QStringLiteral("mine, on four"))});
        {
            // The block ends this use of the book before a test starts the program on the same
            // file.
            const auto book = Book::open(m_db);
            QVERIFY(book);
            NamedBookmark b;
            b.name = QStringLiteral("The second");
            b.id = 2;
            // A fixed time in UTC keeps the bookmark the same in every run and time zone.
            b.made = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
            QVERIFY(addNamedBookmark(**book, b));
            // Taken only after the bookmark is added, so that it covers the bookmark as well as
            // the three notes.
            m_work = writeWorkFile(*readReaderWork(**book));
        }
        m_source = m_dir->filePath(QStringLiteral("new.tsv"));
        QVERIFY(writeFile(m_source, kNewEdition));
    }

    // The book's notes are saved before --force replaces it, and where is said.
    void forceSavesTheNotesFirst() {
        const Run forced = velmoBook({QStringLiteral("import"), QStringLiteral("--force"), m_source, m_db});
        QVERIFY2(forced.status == 0, qPrintable(forced.err));
        const QString backup = savedIn(forced.err);
        QVERIFY2(!backup.isEmpty(), qPrintable(forced.err));
        QCOMPARE(QFileInfo(backup).absolutePath(), QDir(backupFolder()).absolutePath());
        QCOMPARE(readFile(backup), m_work);
        // The export equals the source byte for byte: section 3 has the editor's note, and none of
        // the reader's notes is left in the book.
        QCOMPARE(velmoBook({QStringLiteral("export"), m_db}).out, kNewEdition);
    }

    // --keep-notes carries the notes into the new edition by ID and lists what it could not place.
    void keepNotesCarriesThemOver() {
        const Run kept = velmoBook({QStringLiteral("import"), QStringLiteral("--keep-notes"), m_source, m_db});
        // The import has taken place, as the rows read below show; the status is 1 with two of the
        // notes not carried over.
        QCOMPARE(kept.status, 1);
        const QString backup = savedIn(kept.err);
        QVERIFY2(!backup.isEmpty(), qPrintable(kept.err));
        // The three notes of init() make up the totals: the one on ID 1 finds a section without a
        // note and is written, the one on ID 3 meets the editor's note and is kept out, and the
        // one on ID 4 finds no section. The bookmark points to ID 2, which the new edition still
        // has.
        QCOMPARE(QString::fromUtf8(kept.out),
                 QStringLiteral("line 3, ID 3 (Section III, page 2): kept the book's own note, which differs; "
                                "--replace puts this one in its place\n"
                                "line 4, ID 4: no section of the book has this ID; skipped\n"
                                "Notes written: 1, already in the book: 0, replaced: 0, kept: 1, skipped: 1.\n"
                                "Bookmarks added: 1, already in the book: 0, skipped: 0.\n"));
        const auto book = Book::open(m_db);
        QVERIFY(book);
        const auto rows = (*book)->readAll();
        // The rows are sections 1, 2, 3 and 9, so rows[2] below is section 3.
        QCOMPARE(rows.size(), std::size_t(4));
        QCOMPARE(rows[0].note, std::optional<QString>(QStringLiteral("mine, on one")));
        QCOMPARE(rows[0].body, std::optional<QString>(QStringLiteral("The first, again.")));
        QCOMPARE(rows[2].note, std::optional<QString>(QStringLiteral("the editor's note")));
        const auto named = namedBookmarks(**book);
        QCOMPARE(named->size(), std::size_t(1));
        QCOMPARE(named->front().name, QStringLiteral("The second"));
        // What could not be placed is still in the copy, for merge-notes.
        QCOMPARE(readFile(backup), m_work);
    }

    void keepNotesNeedsABookToKeepThemFrom() {
        // Overwrites the book from init() with bytes that are no book, so there are no notes to
        // read.
        QVERIFY(writeFile(m_db, "not a book"));
        const Run refused = velmoBook({QStringLiteral("import"), QStringLiteral("--keep-notes"), m_source, m_db});
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains(QStringLiteral("cannot be carried over")), qPrintable(refused.err));
        // A refused import must leave the file at the target as it was.
        QCOMPARE(readFile(m_db), QByteArray("not a book"));
    }
};

// Defines a static object whose constructor adds the class to registeredTests() before main() goes
// through that list.
VELMO_TEST(ImportNotesTest)
#include "tst_importnotes.moc"
