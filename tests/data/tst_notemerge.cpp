// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "data/Book.h"
#include "data/NoteMerge.h"
#include "data/Sqlite.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace velmo::data;
using velmo::Status;

namespace {

FiledNote filed(int line, qint64 id, const QString& note) {
    FiledNote n;
    n.line = line;
    n.section.id = id;
    n.section.note = note;
    return n;
}

} // namespace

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
        const Book::Key third = *(*book)->after(*(*book)->after(*(*book)->first()));
        const Book::Key fifth = *(*book)->after(*(*book)->after(third));
        const std::optional<QString> shown = (*book)->read(fifth)->note;
        {
            sqlite::Database other;
            QVERIFY(other.open(path, SQLITE_OPEN_READWRITE));
            QVERIFY(other.exec("UPDATE tblMain SET note = 'written meanwhile' WHERE ID = 5"));
        }
        const Status written =
            (*book)->writeNotes({{third, std::nullopt, QStringLiteral("a")}, {fifth, shown, QStringLiteral("b")}});
        QVERIFY(!written);
        QVERIFY2(written.error().contains(QStringLiteral("another program changed notes in the book meanwhile")),
                 qPrintable(written.error()));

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
            sqlite::Database other;
            QVERIFY(other.open(path, SQLITE_OPEN_READWRITE));
            QVERIFY(other.exec("UPDATE tblMain SET note = 'written meanwhile' WHERE ID = 5"));
        }
        const auto merged =
            mergeNotes(**book, {filed(2, 3, QStringLiteral("a")), filed(3, 5, QStringLiteral("b"))}, false);
        QVERIFY2(merged, qPrintable(merged.error()));
        QCOMPARE(merged->count(NoteOutcome::Written), 1);
        QCOMPARE(merged->count(NoteOutcome::Kept), 1);
        const auto reread = Book::open(path);
        QCOMPARE((*reread)->readAll()[2].note, std::optional<QString>(QStringLiteral("a")));
        QCOMPARE((*reread)->readAll()[4].note, std::optional<QString>(QStringLiteral("written meanwhile")));
    }
};

VELMO_TEST(NoteMergeTest)
#include "tst_notemerge.moc"
