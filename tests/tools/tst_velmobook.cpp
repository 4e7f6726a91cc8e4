// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/BookLock.h"
#include "data/store/Sqlite.h"
#include "data/store/TemporaryFiles.h"
#include "support/Files.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"
#include "tools/VelmoBookRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace velmo::test::velmobook;
using velmo::test::readFile;
using velmo::test::writeFile;

// What a terminal shows at the end: each line as its last rewrite left it.
QStringList linesShown(const QString& written) {
    // A terminal turns LF into CR LF, so that pair ends a line, while a lone CR goes back to its
    // start to write over it. Of "1 of 9", CR, "9 of 9" the part after the last CR is kept, which
    // is "9 of 9", and the blanks that covered a longer text are trimmed. Empty output gives an
    // empty list.
    QStringList lines;
    for (const QString& line : written.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.section(u'\r', -1).trimmed();
    return lines;
}

// The computer's name as the temporary files carry it.
QString hostTag() {
    // The name is built by the same function the program uses, and the third field from the right
    // is taken out of it. Counting from the right keeps dashes in the front part, such as those of
    // ".velmo-conversion", from moving the field.
    const QString pattern = velmo::data::temporaries::pattern(QStringLiteral("/f"), QStringLiteral("s"));
    return pattern.section(u'-', -3, -3);
}

QString smallBook() {
    // VELMO_TEST_DATA has to be a string literal, as it is joined to the rest of the path when the
    // test is compiled.
    return QStringLiteral(VELMO_TEST_DATA "/tools/small-book.tsv");
}

} // namespace

// The tests run the program as a user would and look at three things: its status, what it writes,
// and which files it leaves in the folder. The last is why many of them end with entries(): an
// import works beside the book under a temporary name, and nothing of that may remain.
class VelmoBookTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The path alone is set by init(). No file is there until a test imports or writes one.
    QString m_db;

    QStringList entries() const {
        // Hidden is needed because the temporary files begin with a dot and would be missed
        // otherwise. System is left out, so a FIFO in the folder is not listed. The names come
        // sorted, which lets tests compare whole lists.
        return QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

private slots:
    void init() {
        // A failed check here keeps the test function from running, so a missing program is told
        // by its path.
        QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
        // Runs before each test function and data row; the folder of the one before is removed as
        // its object is replaced.
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = m_dir->filePath(QStringLiteral("velmo.mdb"));
    }

    // How far an import or an export has got is told on standard error while a person watches it there,
    // and never into a file or a pipe, where only messages belong.
    void showsItsProgressOnATerminalOnly_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("onTerminal");
        QTest::addColumn<QStringList>("shown"); // %1 the count of sections, as the locale writes it
        const QString access = QStringLiteral(VELMO_TEST_DATA "/fixtures/access/book-sample.mdb");
        // The text format does not say how many sections will come, so the first line has a bare
        // count. By the time of the index the total is known, and the line reads "of".
        QTest::newRow("import, terminal") << smallBook() << "import" << true
                                          << QStringList{QStringLiteral("velmo-book: %1 sections imported"),
                                                         QStringLiteral("velmo-book: %1 of %1 sections indexed")};
        QTest::newRow("import, pipe") << smallBook() << "import" << false << QStringList{};
        // An Access book is read as a whole first, which adds a line, and the total is then known
        // for the import as well.
        QTest::newRow("import of an Access book, terminal")
            << access << "import" << true
            << QStringList{QStringLiteral("velmo-book: %1 of %1 sections read"),
                           QStringLiteral("velmo-book: %1 of %1 sections imported"),
                           QStringLiteral("velmo-book: %1 of %1 sections indexed")};
        QTest::newRow("import of an Access book, pipe") << access << "import" << false << QStringList{};
        QTest::newRow("export, terminal")
            << smallBook() << "export" << true << QStringList{QStringLiteral("velmo-book: %1 of %1 sections exported")};
        QTest::newRow("export, pipe") << smallBook() << "export" << false << QStringList{};
    }
    void showsItsProgressOnATerminalOnly() {
        QFETCH(QString, source);
        QFETCH(QString, command);
        QFETCH(bool, onTerminal);
        QFETCH(QStringList, shown);
        // Both ways of running give the same kind of result, so the rest of the test need not know
        // which was used.
        const auto run = [onTerminal](const QStringList& args) {
            return onTerminal ? velmoBookOnTerminal(args) : velmoBook(args);
        };
        const bool importing = command == QStringLiteral("import");
        Run told;
        // For an export the book has to be made first. That import goes through a pipe and its
        // messages are not looked at; just the command under test fills told.
        if (importing)
            told = run({QStringLiteral("import"), source, m_db});
        else
            QCOMPARE(velmoBook({QStringLiteral("import"), source, m_db}).status, 0);
        // The status of told counts for an import alone. In the export rows told is still empty at
        // this point.
        QVERIFY2(!importing || told.status == 0, qPrintable(told.err));
        // After an import this export just serves to count the sections and goes through a pipe.
        // In the export rows it is the run under test, on a terminal or not.
        const Run exported =
            importing ? velmoBook({QStringLiteral("export"), m_db}) : run({QStringLiteral("export"), m_db});
        QCOMPARE(exported.status, 0);
        if (!importing) {
            // The count beside the output changes nothing of it.
            QCOMPARE(exported.out, readFile(source));
            told = exported;
        }
        // Line ends inside a field are written as escapes, so the number of LFs is the number of
        // lines, and one less, for the header, is the number of sections: 10 lines make 9. QLocale
        // adds the same digit grouping the program uses.
        const QString sections = QLocale().toString(exported.out.count('\n') - 1);
        // Both places of "%1 of %1" are filled with the total, as the last state of a line has
        // count and total equal. For a pipe both lists are empty, so a single message would fail
        // the test.
        QCOMPARE(linesShown(told.err), shown.replaceInStrings(QStringLiteral("%1"), sections));
    }

    void importsAndExportsByteForByte() {
        const Run imported = velmoBook({QStringLiteral("import"), smallBook(), m_db});
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        // The book is the one entry left: the temporary file, its journal and the lock have to be
        // gone when the program ends.
        QCOMPARE(entries(), QStringList{QStringLiteral("velmo.mdb")});
        const Run exported = velmoBook({QStringLiteral("export"), m_db});
        QCOMPARE(exported.status, 0);
        // Equality to the byte works because the small book is kept in the form an export writes.
        // An edit of that file has to keep to it.
        QCOMPARE(exported.out, readFile(smallBook()));
    }

    void roundTripsTheSampleBook() {
        const QString sample = velmo::test::fixtures() + QStringLiteral("/access/book-sample.tsv");
        const Run imported = velmoBook({QStringLiteral("import"), sample, m_db});
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        const Run exported = velmoBook({QStringLiteral("export"), m_db});
        QCOMPARE(exported.status, 0);
        // The sample was not made by this run's import, so equal bytes show that nothing is lost
        // or put in order on the way through the database.
        QVERIFY(exported.out == readFile(sample));
    }

    void exportsWhatIsStoredEvenWhereItIsNoNumber() {
        {
            velmo::data::sqlite::Database db;
            QVERIFY(db.open(m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
            // ID and page are declared without a type, so SQLite changes no value put into them:
            // the text 'abc' and the number 1.5 are stored as they are given.
            QVERIFY(db.exec("CREATE TABLE tblMain (ID, page, roman TEXT, body TEXT, note TEXT)"));
            QVERIFY(db.exec("INSERT INTO tblMain VALUES (1, 'abc', 'I', 'a', NULL), (2, 1.5, 'II', 'b', NULL), "
                            "(1e300, '12', 'III', 'c', NULL), (4.0, 'tab\there', 'IV', 'd', NULL), (5, NULL, '', 'e', "
                            "'')"));
        }
        const Run exported = velmoBook({QStringLiteral("export"), m_db});
        QCOMPARE(exported.status, 0);
        // Values are written as they are stored. 4.0 is equal to a whole number and comes out as
        // 4, 1.5 keeps its fraction, and 1e300, which no whole number of the book can hold, is
        // written as a real number. NULL becomes \N and an empty text an empty field, so the two
        // stay apart in the last row.
        QCOMPARE(exported.out, QByteArray("ID\tpage\troman\tbody\tnote\n"
                                          "1\tabc\tI\ta\t\\N\n"
                                          "2\t1.5\tII\tb\t\\N\n"
                                          "1.0e+300\t12\tIII\tc\t\\N\n"
                                          "4\ttab\\there\tIV\td\t\\N\n"
                                          "5\t\\N\t\te\t\n"));
        // Imported again, what is no number is refused with its line rather than lost.
        const QString tsv = m_dir->filePath(QStringLiteral("book.tsv"));
        QVERIFY(writeFile(tsv, exported.out));
        const Run imported = velmoBook({QStringLiteral("import"), tsv, m_dir->filePath(QStringLiteral("copy.mdb"))});
        QCOMPARE(imported.status, 2);
        QVERIFY2(imported.err.contains(QDir::toNativeSeparators(tsv) +
                                       QStringLiteral(", line 2: the page \"abc\" is not a whole number")),
                 qPrintable(imported.err));
    }

    void anImportExportsAsTheCanonicalForm_data() {
        QTest::addColumn<QByteArray>("tsv");
        QTest::addColumn<QByteArray>("exported");
        const QByteArray header = "ID\tpage\troman\tbody\tnote\n";
        const QByteArray row = "7\t3\tI\tbody\t\\N\n";
        // The first row of the table is the fixed point: what an export writes has to come back
        // unchanged. The others are spellings an import accepts and an export does not repeat.
        QTest::newRow("canonical") << header + row << header + row;
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + header + row << header + row;
        // The CR before the LF belongs to the line end and must not end up in the note, which
        // would otherwise no longer be read as \N.
        QTest::newRow("CR LF line ends") << QByteArray("ID\tpage\troman\tbody\tnote\r\n7\t3\tI\tbody\t\\N\r\n")
                                         << header + row;
        QTest::newRow("header in capitals") << "ID\tPAGE\tRoman\tBODY\tNote\n" + row << header + row;
        // chopped(1) takes away the last LF. The last section still counts, and the export ends
        // its line.
        QTest::newRow("no line end at the end") << header + row.chopped(1) << header + row;
        // Numbers are stored as numbers, so 007 comes back as 7 and -0 as 0.
        QTest::newRow("leading zeros and minus zero") << header + "007\t-0\tI\tbody\t\\N\n"
                                                      << header + "7\t0\tI\tbody\t\\N\n";
        // A CR with no LF behind it is part of the text. It is kept and comes out as an escape, so
        // it cannot be mistaken for a line end on the next import.
        QTest::newRow("a bare CR inside a field") << header + "7\t3\tI\tbo\rdy\t\\N\n"
                                                  << header + "7\t3\tI\tbo\\rdy\t\\N\n";
        // Only the file's own first three bytes are its byte order mark.
        const QByteArray marked = "7\t3\t\xEF\xBB\xBFI\t\xEF\xBB\xBF\xEF\xBB\xBF body\t\xEF\xBB\xBF\n";
        QTest::newRow("fields that begin with U+FEFF") << header + marked << header + marked;
        // The first three bytes of the file go and the header is still recognised behind them. The
        // marks inside the fields come back, including both of the pair that begins the body.
        QTest::newRow("a byte order mark, then such fields") << "\xEF\xBB\xBF" + header + marked << header + marked;
    }

    void anImportExportsAsTheCanonicalForm() {
        QFETCH(QByteArray, tsv);
        QFETCH(QByteArray, exported);
        const QString source = m_dir->filePath(QStringLiteral("book.tsv"));
        QVERIFY(writeFile(source, tsv));
        const Run imported = velmoBook({QStringLiteral("import"), source, m_db});
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        QCOMPARE(velmoBook({QStringLiteral("export"), m_db}).out, exported);
    }

    void replacesABookOnlyWhenForced() {
        // The file in the way is not even a book. An import has to spare whatever stands at the
        // path, without looking at what it is.
        QVERIFY(writeFile(m_db, "the reader's own book"));
        const Run refused = velmoBook({QStringLiteral("import"), smallBook(), m_db});
        QVERIFY(refused.status != 0);
        // The message has to name the way out as well as the reason.
        QVERIFY2(refused.err.contains(QStringLiteral("already exists")) &&
                     refused.err.contains(QStringLiteral("--force")),
                 qPrintable(refused.err));
        QCOMPARE(readFile(m_db), QByteArray("the reader's own book"));
        const Run forced = velmoBook({QStringLiteral("import"), QStringLiteral("--force"), smallBook(), m_db});
        QVERIFY2(forced.status == 0, qPrintable(forced.err));
        // With --force the plain text is gone and the path holds a book that exports like its
        // source.
        QCOMPARE(velmoBook({QStringLiteral("export"), m_db}).out, readFile(smallBook()));
        QCOMPARE(entries(), QStringList{QStringLiteral("velmo.mdb")});
    }

    void refusesToReplaceABookAReaderHolds() {
        QCOMPARE(velmoBook({QStringLiteral("import"), smallBook(), m_db}).status, 0);
        const QByteArray before = readFile(m_db);
        // Held by pointer so that the lock can be given up in the middle of the test, when the
        // same import has to succeed.
        auto reader = std::make_unique<velmo::data::BookLock>(m_db); // this process stands in for the reader
        QCOMPARE(reader->take(), velmo::data::BookLock::Outcome::Taken);
        // --force allows an existing book to be replaced, but not one that is held; the option is
        // given so that the lock is the one reason left to refuse.
        const Run refused = velmoBook({QStringLiteral("import"), QStringLiteral("--force"), smallBook(), m_db});
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.err, QStringLiteral("velmo-book: %1 is open in the reader; close the reader first, then "
                                             "import again.\n")
                                  .arg(QDir::toNativeSeparators(m_db)));
        // The whole file is compared, so the refused import may not have touched the book at all.
        QCOMPARE(readFile(m_db), before);
        reader.reset();
        QCOMPARE(velmoBook({QStringLiteral("import"), QStringLiteral("--force"), smallBook(), m_db}).status, 0);
        // The files of the lock are gone too, on the side of this test as on that of the program.
        QCOMPARE(entries(), QStringList{QStringLiteral("velmo.mdb")});
    }

    // What a killed import leaves beside the book goes at the next import or open
    // in that folder; what a running one writes stays.
    void removesWhatAKilledImportLeft() {
        // A FIFO as the source holds the import in the middle of its work: it reads what is sent
        // and then waits for more as long as the other end is open. That gives a sure moment to
        // kill it.
        const QString fifo = m_dir->filePath(QStringLiteral("book.tsv"));
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        QProcess killed;
        killed.start(program(), {QStringLiteral("import"), fifo, m_db});
        int writer = -1;
        // Opening a FIFO for writing without blocking fails as long as nobody reads it. The loop
        // therefore ends once the import has opened its source.
        QTRY_VERIFY((writer = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK)) >= 0);
        const QByteArray rows = readFile(smallBook());
        // The rows must go in with one call, so the small book has to fit into the pipe; a short
        // write would fail here. The writer stays open, and the import cannot see an end of file.
        QCOMPARE(::write(writer, rows.constData(), std::size_t(rows.size())), ssize_t(rows.size()));
        const qint64 pid = killed.processId();
        // The temporary name carries the computer and the process that made it, and a random end.
        // By these a later run can tell a dead process's file from a living one's.
        const QString left = QStringLiteral(".velmo.mdb-%1-%2-").arg(hostTag()).arg(pid);
        // The two entries are the temporary book and the lock. The FIFO book.tsv is in the folder
        // too, but entries() does not list it, as it is a system file to QDir.
        QTRY_VERIFY(entries().size() == 2 && entries().constFirst().startsWith(left));
        ::kill(pid_t(pid), SIGKILL);
        // A killed child keeps its process number until its parent has waited for it. The files
        // have to belong to a process that is really gone before the next import judges them.
        QVERIFY(killed.waitForFinished());
        ::close(writer);
        QVERIFY(QFile::remove(fifo));
        // A conversion killed at its end leaves its journal too; a running import (this test) keeps its file.
        const QString running =
            QStringLiteral(".velmo.mdb-%1-%2-abc123").arg(hostTag()).arg(QCoreApplication::applicationPid());
        // Names with the number of the killed process, made by hand: a conversion's file, its
        // journal, and the journal of a temporary file whose own name is built on the
        // conversion's, so that host and process appear in it twice.
        const QString conversion = QStringLiteral(".velmo-conversion-%1-%2-Xy12Zq").arg(hostTag()).arg(pid);
        const QStringList conversionLeft{
            conversion, conversion + QStringLiteral("-journal"),
            QStringLiteral(".%1-%2-%3-Qw34Er-journal").arg(conversion, hostTag()).arg(pid)};
        for (const QString& name : conversionLeft + QStringList{running})
            QVERIFY(writeFile(m_dir->filePath(name), "left"));
        // Three from the conversion, one of the running process, and the temporary book and the
        // lock of the killed import make six. The FIFO was removed above.
        QCOMPARE(entries().size(), 6); // with the lock the killed import left

        // An import takes away what imports left; an open, what conversions left too.
        const Run imported = velmoBook({QStringLiteral("import"), smallBook(), m_db});
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        QStringList expected = conversionLeft + QStringList{running, QStringLiteral("velmo.mdb")};
        // Brings the names into the order in which entries() gives them.
        expected.sort();
        // Of the six, the two of the killed import are gone and the new book has come, which makes
        // five. The conversion's three are not an import's to remove.
        QCOMPARE(entries(), expected);
        QCOMPARE(velmoBook({QStringLiteral("export"), m_db}).status, 0);
        // Opening the book for the export clears the conversion's files. The file that carries
        // this test's process number stays through both runs, as that process is alive.
        QCOMPARE(entries(), (QStringList{running, QStringLiteral("velmo.mdb")}));
    }

    // A book made to run for ever is told, and velmo-book ends.
    void endsOnABookWithoutEnd() {
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(m_db.toUtf8().constData(), &db), SQLITE_OK);
            // A view stands in the place of the table. Its recursive query has no condition that
            // ends it and gives the rows 1, 2, 3 and so on, each with the columns a section needs,
            // so nothing looks wrong until the reading fails to stop.
            QCOMPARE(
                sqlite3_exec(db,
                             "CREATE VIEW tblMain AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                             "FROM r) SELECT n AS ID, n AS page, 'I' AS roman, 'body' AS body, NULL AS note FROM r",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        }
        // The two commands meet it differently: export has a row to write each time, while notes
        // finds a NULL note in each and would go on without a word.
        for (const char* command : {"export", "notes"}) {
            const Run run = velmoBook({QLatin1String(command), m_db});
            QCOMPARE(run.status, 2);
            QCOMPARE(run.err, QStringLiteral("velmo-book: The book %1 cannot be read: its table tblMain does not end "
                                             "(a view that calls itself?)\n")
                                  .arg(u'"' + QDir::toNativeSeparators(m_db) + u'"'));
        }
    }

    void refusesAMalformedFile_data() {
        QTest::addColumn<QByteArray>("tsv");
        QTest::addColumn<QString>("complaint");
        const QByteArray header = "ID\tpage\troman\tbody\tnote\n";
        QTest::newRow("wrong header") << QByteArray("ID\tpage\tbody\tnote\n1\t3\tI\tx\n") << "line 1: the header";
        QTest::newRow("empty file") << QByteArray() << "line 1";
        QTest::newRow("too few fields") << header + "1\t3\tI\tx\t\\N\n2\t3\tI\tx\n"
                                        << "line 3: 4 fields";
        QTest::newRow("too many fields") << header + "1\t3\tI\tx\t\\N\tmore\n"
                                         << "line 2: 6 fields";
        QTest::newRow("empty line") << header + "1\t3\tI\tx\t\\N\n\n2\t3\tI\tx\t\\N\n"
                                    << "line 3: 1 field";
        QTest::newRow("ID not a number") << header + "1\t3\tI\tx\t\\N\nseven\t3\tI\tx\t\\N\n"
                                         << "line 3: the ID \"seven\" is not a whole number";
        // The number is 2^63, one more than the largest signed 64-bit value. It has to be refused
        // by name and not wrapped round to a negative ID.
        QTest::newRow("ID too large") << header + "9223372036854775808\t3\tI\tx\t\\N\n"
                                      << "line 2: the ID \"9223372036854775808\" is too large: the largest whole "
                                         "number a book holds is 9223372036854775807";
        // One below the smallest signed 64-bit value, -2^63, for the other end of the range and
        // for the other column.
        QTest::newRow("page too small") << header + "1\t-9223372036854775809\tI\tx\t\\N\n"
                                        << "line 2: the page \"-9223372036854775809\" is too small";
        QTest::newRow("page not a number") << header + "1\t3.5\tI\tx\t\\N\n"
                                           << "line 2: the page \"3.5\"";
        // An empty field is not NULL. A page that is missing is written \N, and an empty one is no
        // number.
        QTest::newRow("empty page") << header + "1\t\tI\tx\t\\N\n"
                                    << "line 2: the page \"\"";
        QTest::newRow("bad escape") << header + "1\t3\tI\tx\\qy\t\\N\n"
                                    << "line 2: the body field holds \"\\q\"";
        // \N means NULL as a whole field alone. Behind other text it is an unknown escape like \q.
        QTest::newRow("NULL inside a text") << header + "1\t3\tI\tx\\N\t\\N\n"
                                            << "line 2: the body field holds \"\\N\"";
        // The backslash has nothing left to escape, as the line ends behind it.
        QTest::newRow("lone backslash") << header + "1\t3\tI\tx\tnote\\\n"
                                        << "line 2: the note field ends";
        // The byte e9 is an accented e in Latin-1. In UTF-8 it opens a sequence of three bytes,
        // and the tab that follows cannot continue one.
        QTest::newRow("not UTF-8") << header + "1\t3\tI\tcaf\xe9\t\\N\n"
                                   << "line 2: the body field is not UTF-8";
    }

    void refusesAMalformedFile() {
        QFETCH(QByteArray, tsv);
        QFETCH(QString, complaint);
        const QString source = m_dir->filePath(QStringLiteral("bad.tsv"));
        QVERIFY(writeFile(source, tsv));
        const Run run = velmoBook({QStringLiteral("import"), source, m_db});
        QVERIFY(run.status != 0);
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(source) + QStringLiteral(", ") + complaint),
                 qPrintable(run.err));
        // The source is the one file left: no book at the destination, no temporary file, no lock.
        QCOMPARE(entries(), QStringList{QStringLiteral("bad.tsv")});
    }

    void refusesABookDatabaseAsTheSource() {
        QCOMPARE(velmoBook({QStringLiteral("import"), smallBook(), m_db}).status, 0);
        const QByteArray book = readFile(m_db);
        const QString dest = m_dir->filePath(QStringLiteral("copy.mdb"));
        // The source is a valid book and the destination is free, so the refusal can come from the
        // kind of the source alone.
        const Run run = velmoBook({QStringLiteral("import"), m_db, dest});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(m_db) +
                                  QStringLiteral(" is a book database already, not an interchange file")),
                 qPrintable(run.err));
        QCOMPARE(readFile(m_db), book);
        // copy.mdb must not have been begun.
        QCOMPARE(entries(), QStringList{QStringLiteral("velmo.mdb")});
    }

    void exportOfNoBookFails() {
        QVERIFY(writeFile(m_db, "plain text"));
        const Run run = velmoBook({QStringLiteral("export"), m_db});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QStringLiteral("not an SQLite file")), qPrintable(run.err));
        // Not even the header line may go out: a script that keeps the output would take it for a
        // book with no sections.
        QVERIFY(run.out.isEmpty());
    }

    void failsWhenItsOutputCannotBeWritten_data() {
        QTest::addColumn<DeadOutput>("output");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("source");
        const QStringList exportBook{QStringLiteral("export")};
        const QStringList findLove{QStringLiteral("find"), QStringLiteral("love")};
        // A book larger than the output's buffer meets the failed write while it is still being read.
        const QString longBook = QStringLiteral(VELMO_TEST_DATA "/fixtures/access/book-sample.tsv");
        // Small outputs fit into the buffer, so the failure shows when it is flushed at the end.
        // The status has to be right there too.
        QTest::newRow("export to a full disk") << DeadOutput::FullDisk << exportBook << smallBook();
        QTest::newRow("find to a full disk") << DeadOutput::FullDisk << findLove << smallBook();
        QTest::newRow("export to a closed pipe") << DeadOutput::ClosedPipe << exportBook << smallBook();
        QTest::newRow("find to a closed pipe") << DeadOutput::ClosedPipe << findLove << smallBook();
        QTest::newRow("export of a long book to a full disk") << DeadOutput::FullDisk << exportBook << longBook;
        QTest::newRow("export of a long book to a closed pipe") << DeadOutput::ClosedPipe << exportBook << longBook;
        // Help and the version count as output too: a script that reads them must not take nothing for them.
        QTest::newRow("help to a full disk") << DeadOutput::FullDisk << QStringList{"--help"} << smallBook();
        QTest::newRow("version to a full disk") << DeadOutput::FullDisk << QStringList{"--version"} << smallBook();
        QTest::newRow("a command's help to a full disk")
            << DeadOutput::FullDisk << QStringList{"merge-notes", "--help"} << smallBook();
    }

    void failsWhenItsOutputCannotBeWritten() {
        QFETCH(DeadOutput, output);
        QFETCH(QStringList, args);
        QFETCH(QString, source);
        // The book is made for the help and version rows as well, so that one body serves them
        // all.
        QCOMPARE(velmoBook({QStringLiteral("import"), source, m_db}).status, 0);
        // Puts the book behind the first word: "find love" becomes "find DB love", and
        // "merge-notes --help" becomes "merge-notes DB --help". For "--help" alone it is added at
        // the end, and help has to be given in spite of it.
        args.insert(1, m_db);
        const Run run = velmoBookInto(output, args);
        QCOMPARE(run.status, 2);
        // The reason after the colon depends on the kind of output, a full disk or a closed pipe,
        // and is left open here.
        QVERIFY2(run.err.startsWith(QStringLiteral("velmo-book: cannot write the output: ")), qPrintable(run.err));
    }

    void findsAsTheReaderFinds_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("ids");
        QTest::addColumn<int>("status");
        // The IDs are those of small-book.tsv, so a change of its texts means going through these
        // rows. Without an option the text is found inside longer words too: 2, 7 and 8 drop out
        // in the next row, which asks for whole words.
        QTest::newRow("one word, any case") << QStringList{"love"} << QByteArray("2\n3\n4\n7\n8\n") << 0;
        QTest::newRow("whole word") << QStringList{"--whole-word", "love"} << QByteArray("3\n4\n") << 0;
        QTest::newRow("whole word is trimmed first")
            << QStringList{"--whole-word", "  love "} << QByteArray("3\n4\n") << 0;
        // Only blanks are trimmed, as in the find bar: " love\t " is found nowhere.
        QTest::newRow("whole word keeps a tab") << QStringList{"--whole-word", "love\t"} << QByteArray() << 1;
        // Of the five sections with "love" just 4 has "fire" as well.
        QTest::newRow("AND") << QStringList{"love", "--and", "fire"} << QByteArray("4\n") << 0;
        QTest::newRow("OR") << QStringList{"alone", "--or", "kind"} << QByteArray("3\n5\n") << 0;
        // Read as alone, or both love and kind. Section 5 is not among those with "love" in the
        // first row, so it can come in through "alone" only, which shows that --and binds more
        // closely.
        QTest::newRow("AND before OR") << QStringList{"alone", "--or", "love", "--and", "kind"} << QByteArray("3\n5\n")
                                       << 0;
        // The question mark stands for one character, so this finds the same five sections as
        // "love".
        QTest::newRow("wildcards act") << QStringList{"l?ve"} << QByteArray("2\n3\n4\n7\n8\n") << 0;
        QTest::newRow("a list") << QStringList{"[#]"} << QByteArray() << 1;
        // The percent sign is a wildcard in SQL's LIKE. Here it has to be taken as it stands, and
        // it finds the one section with that text.
        QTest::newRow("percent is no wildcard") << QStringList{"100%"} << QByteArray("-9\n") << 0;
        QTest::newRow("accented, any case") << QStringList{"CRÈME"} << QByteArray("7\n") << 0;
        // Section 5 is missing from the search of the bodies for the same word, so the note was
        // searched in place of the body.
        QTest::newRow("notes") << QStringList{"--field", "note", "love"} << QByteArray("5\n") << 0;
        // The star has to reach over the line end between the two words.
        QTest::newRow("notes across a line end")
            << QStringList{"--field", "note", "love*second"} << QByteArray("5\n") << 0;
        QTest::newRow("nothing found") << QStringList{"zebra"} << QByteArray() << 1;
        // After the double dash a text may begin with a dash. It is searched for and not found,
        // status 1, where an unknown option would give 2.
        QTest::newRow("a text after --") << QStringList{"--", "-9"} << QByteArray() << 1;
        QTest::newRow("\"--help\" after -- is a text") << QStringList{"--", "--help"} << QByteArray() << 1;
        // The word after --or is taken as the TEXT it needs, so it brings no help and the search
        // just finds nothing.
        QTest::newRow("\"--help\" after --or is a text") << QStringList{"zebra", "--or", "--help"} << QByteArray() << 1;
    }

    void findsAsTheReaderFinds() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, ids);
        QFETCH(int, status);
        QCOMPARE(velmoBook({QStringLiteral("import"), smallBook(), m_db}).status, 0);
        // The arguments go in behind the command and the book, as the rows give just what follows
        // them.
        const Run run = velmoBook(QStringList{QStringLiteral("find"), m_db} + args);
        QVERIFY2(run.status == status, qPrintable(run.err));
        QCOMPARE(run.out, ids);
    }

    void refusesAWrongCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("no command") << QStringList{} << "give a command.";
        QTest::newRow("unknown command") << QStringList{"copy"} << "no command copy.";
        QTest::newRow("import without DEST") << QStringList{"import", "SOURCE"} << "import needs a SOURCE and a DEST.";
        QTest::newRow("import with three paths")
            << QStringList{"import", "a", "b", "c"} << "import needs a SOURCE and a DEST.";
        // The option exists, but for merge-notes. Each command knows its own options and no
        // others.
        QTest::newRow("import, unknown option")
            << QStringList{"import", "--replace", "a", "b"} << "import does not know the option --replace.";
        QTest::newRow("export without DB") << QStringList{"export"} << "export needs one book, DB.";
        QTest::newRow("export of two books") << QStringList{"export", "a", "b"} << "export needs one book, DB.";
        QTest::newRow("find without DB") << QStringList{"find"} << "find needs a book, DB, and a TEXT.";
        QTest::newRow("find without TEXT") << QStringList{"find", "DB"} << "find needs a TEXT.";
        QTest::newRow("--field without a name")
            << QStringList{"find", "DB", "x", "--field"} << "--field needs body or note.";
        QTest::newRow("--field of another column")
            << QStringList{"find", "DB", "--field", "roman", "x"} << "--field takes body or note, not roman.";
        // A joining word needs a text on both sides. This row lacks the one before it, and the
        // next row the one after it.
        QTest::newRow("--and first") << QStringList{"find", "DB", "--and", "x"} << "--and comes after a first TEXT.";
        QTest::newRow("--or last") << QStringList{"find", "DB", "x", "--or"} << "--or needs a TEXT after it.";
        QTest::newRow("find, unknown option")
            << QStringList{"find", "DB", "-w", "x"} << "find does not know the option -w.";
    }

    void refusesAWrongCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, complaint);
        const Run run = velmoBook(args);
        QCOMPARE(run.status, 2);
        // The usage follows the complaint on standard error, and standard output stays empty, so
        // that a script does not read the help as a result.
        QVERIFY2(run.err.startsWith(QStringLiteral("velmo-book: ") + complaint + QStringLiteral("\nUsage:\n")),
                 qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        // A command line that is wrong is refused before a file is made.
        QVERIFY(entries().isEmpty());
    }

    void explainsItself() {
        for (const char* command : {"import", "export", "find"}) {
            const Run run = velmoBook({QLatin1String(command), QStringLiteral("--help")});
            QCOMPARE(run.status, 0);
            QVERIFY(run.out.startsWith("Usage: velmo-book " + QByteArray(command)));
        }
        const Run help = velmoBook({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("velmo-book find DB"));
        // Two texts with no word between them could mean either, so the command asks which instead
        // of choosing. The book does not exist here, and the command line is judged first.
        const Run wrong = velmoBook({QStringLiteral("find"), m_db, QStringLiteral("love"), QStringLiteral("fire")});
        QCOMPARE(wrong.status, 2);
        QVERIFY2(wrong.err.contains(QStringLiteral("--and or --or")), qPrintable(wrong.err));
        // No command at all is an error, unlike --help, although both show the usage.
        QCOMPARE(velmoBook({}).status, 2);
    }
};

VELMO_TEST(VelmoBookTest)
#include "tst_velmobook.moc"
