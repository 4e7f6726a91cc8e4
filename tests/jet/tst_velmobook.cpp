// SPDX-License-Identifier: GPL-3.0-or-later
#include "JetFixtures.h"
#include "support/Files.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::jet;
using velmo::test::checksum;
using velmo::test::readFile;
using velmo::test::writeFile;

namespace {

// VELMO_BIN_DIR wins whenever it is set, even to an empty value; otherwise the program is looked
// for beside the test itself.
QString velmoBook() {
    const QString dir = qEnvironmentVariableIsSet("VELMO_BIN_DIR") ? qEnvironmentVariable("VELMO_BIN_DIR")
                                                                   : QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("velmo-book"));
}

struct Run {
    // Stays -1 when the program did not start, did not end within the minute or crashed, so a
    // check for 0 fails in all three cases.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A timeout gives a default Run, with no output at all. QProcess kills a program still running
// when the local object goes out of scope.
Run run(const QStringList& args) {
    QProcess process;
    process.start(velmoBook(), args);
    if (!process.waitForFinished(60000))
        return {};
    // The exit code means nothing after a crash, so it is replaced by -1; whatever the program
    // wrote before is still kept.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

} // namespace

// velmo-book import SOURCE.mdb DEST, then export DEST: the interchange file of
// the same book, byte for byte.
class JetImportTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init() {
        velmo::test::installRecordingServices();
        // Runs before every data row. The old directory is deleted with its files here, so no row
        // finds a book left by the one before.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        if (!QFile::exists(velmoBook()))
            QSKIP("velmo-book is not built beside the tests.");
    }

    void importsToTheSameInterchangeFile_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::newRow("Jet 4") << jet4Fixture() << QStringLiteral("book-sample.mdb");
        QTest::newRow("Jet 3") << jet3Fixture() << QStringLiteral("book-sample-jet3.mdb");
        // The reader is chosen by the file's header, not by its name.
        QTest::newRow("Jet 4 under another name") << jet4Fixture() << QStringLiteral("book.tsv");
    }

    void importsToTheSameInterchangeFile() {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        const QString source = m_dir->filePath(name);
        // QFile::copy does not overwrite, so this relies on the empty directory. Working on a copy
        // also keeps the fixture out of the program's reach.
        QVERIFY(QFile::copy(fixture, source));
        const QString dest = m_dir->filePath(QStringLiteral("velmo.mdb"));

        const Run imported = run({QStringLiteral("import"), source, dest});
        QVERIFY2(imported.exitCode == 0, imported.err.constData());
        const Run exported = run({QStringLiteral("export"), dest});
        QVERIFY2(exported.exitCode == 0, exported.err.constData());
        const QByteArray expected = readFile(tsvFixture());
        // The sizes go first because a mismatch then prints two numbers, while the comparison of
        // the bytes can only say that they differ.
        QCOMPARE(exported.out.size(), expected.size());
        QVERIFY(exported.out == expected);
        // Importing must only read its source.
        QCOMPARE(checksum(source), checksum(fixture));
    }

    void refusesADamagedAccessFile_data() {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("message"); // %1 is the file, as shown
        // The replacement is as long as the name it replaces, so nothing after it moves and only
        // the name is wrong.
        QTest::newRow("a column missing") << Damage([](QByteArray& b) { patchOnPages(b, 2, "note", "notx"); })
                                          << QStringLiteral("The table tblMain in the book %1 lacks the column note.");
        // Its list of tables is whole, but not the pages that list names.
        QTest::newRow("cut short after its list of tables")
            << Damage([](QByteArray& b) { b.truncate(3 * pageSizeOf(b)); })
            << QStringLiteral("The book %1 is damaged: the file is cut short (12288 bytes, yet its tables go on past "
                              "its end).");
    }
    void refusesADamagedAccessFile() {
        QFETCH(Damage, damage);
        QFETCH(QString, message);
        const QString fixture = jet4Fixture();
        QByteArray bytes = readFile(fixture);
        // Only the bytes in memory are damaged; they are then written out as a new file.
        damage(bytes);
        const QString source = m_dir->filePath(QStringLiteral("book.mdb"));
        QVERIFY(writeFile(source, bytes));
        const QByteArray before = checksum(source);
        const QString dest = m_dir->filePath(QStringLiteral("velmo.mdb"));

        const Run imported = run({QStringLiteral("import"), source, dest});
        // A timeout would pass this line too, as it gives -1, but it leaves no error text and so
        // fails the message check below.
        QVERIFY(imported.exitCode != 0);
        // The message shows the path in quotes and with the platform's own separators, so the
        // expected text is built the same way.
        const QString expected = message.arg(u'"' + QDir::toNativeSeparators(source) + u'"');
        QVERIFY2(QString::fromUtf8(imported.err).contains(expected), imported.err.constData());
        // A refused import must leave no half-made book behind.
        QVERIFY(!QFile::exists(dest));
        QCOMPARE(checksum(source), before);
    }
};

VELMO_TEST(JetImportTest)
#include "tst_velmobook.moc"
