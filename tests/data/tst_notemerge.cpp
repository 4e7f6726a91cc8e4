#include "BookFixture.h"
#include "data/Book.h"
#include "data/NoteMerge.h"
#include "data/Sqlite.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace velmo::data;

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
    // changed by another program since the book was read, so the first is not written either.
    void writesAllNotesOrNone() {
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
        QVERIFY(!merged);
        QVERIFY2(merged.error().contains(QStringLiteral("another program changed notes in the book meanwhile")),
                 qPrintable(merged.error()));

        const auto reread = Book::open(path);
        QVERIFY(reread);
        QCOMPARE((*reread)->row(2).note, std::optional<QString>());
        QCOMPARE((*reread)->row(4).note, std::optional<QString>(QStringLiteral("written meanwhile")));
    }
};

VELMO_TEST(NoteMergeTest)
#include "tst_notemerge.moc"
