// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ExportFile.h"
#include "platform/TextFile.h"
#include "support/Files.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using velmo::test::readFile;

namespace {} // namespace

// The exported file's layout and how it is written, without the main window.
class ExportFileTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so the recorders start
    // afresh every time.
    void init() { test::installRecordingServices(); }

    void layout_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("file");
        // The page text passed in already ends in two line ends, and the layout adds a third,
        // which makes the three at the end of this head. What follows depends on the note.
        const QByteArray head = "The Velmoran - Section: XII  p.27\r\n\r\nPage text.\r\n\r\n\r\n";
        QTest::newRow("no note") << QString() << head + "\r\n";
        // A single character counts as no note: "x" must give the same bytes as the null string
        // above, one closing line end and no "Your Note:" heading.
        QTest::newRow("one character") << "x" << head + "\r\n";
        QTest::newRow("two characters") << "ab" << head + "Your Note:\r\nab\r\n";
        // The leading blank and the note's own line end both stay, and the closing line end is
        // added after them, so the file ends in two.
        QTest::newRow("kept untrimmed") << " my note\r\n" << head + "Your Note:\r\n my note\r\n\r\n";
    }
    void layout() {
        QFETCH(QString, note);
        QFETCH(QByteArray, file);
        const QString text = output::exportFileText(QStringLiteral("The Velmoran - Section: XII  p.27"),
                                                    QStringLiteral("Page text.\r\n\r\n"), note);
        QCOMPARE(text.toUtf8(), file);
    }

    void replacesAnOldFileWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is 500 bytes and the new text 5, so writing over the start without cutting
        // the rest would leave 495 bytes of "o" for the comparison to find.
        old.write(QByteArray(500, 'o'));
        old.close();
        QVERIFY(platform::writeTextFile(path, QStringLiteral("new\r\n")).ok());
        QCOMPARE(readFile(path), QByteArray("new\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("page.txt")});
    }

    void aFileThatCannotBeWrittenGivesItsReason() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("folder.txt"));
        // A folder with the wanted name makes the write fail whatever rights the user running the
        // tests has.
        QVERIFY(QDir().mkdir(folder));
        const Status written = platform::writeTextFile(folder, QStringLiteral("text"));
        QVERIFY(!written.ok());
        QVERIFY(!written.error().isEmpty());
        // QDir::Files leaves folders out, so an empty list means that the failed write put no file
        // beside the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

VELMO_TEST(ExportFileTest)
#include "tst_export.moc"
