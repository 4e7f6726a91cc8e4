// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/FeastLayout.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QtTest>

using namespace velmo;

namespace {
// Fixes the exact text that the feast functions compose: a row of the selection list, the block
// for one writing, the saved file joined from several blocks, and two messages. The functions are
// called directly with a data::Section or plain strings, without a wizard, and the results are
// compared character for character. A row trims and shortens the body, while a block keeps it as
// stored.
const QString kAssembly = QStringLiteral("The Local Spiritual Assembly of the Tessarins of Springfield");
}

class FeastLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { test::installRecordingServices(); }

    void selectionLine_data() {
        QTest::addColumn<data::Section>("section");
        QTest::addColumn<QString>("line");
        const QString seventy = QString(70, QLatin1Char('a'));
        QTest::newRow("short body listed in full")
            << test::section(1, 40, "XII", "Twenty characters!!!") << "Page: 40    Twenty characters!!!...";
        // 70 characters are kept, so "bcd" goes. The dots are added whether or not something was
        // cut.
        QTest::newRow("long body cut at 70")
            << test::section(1, 3, "I", seventy + "bcd") << "Page: 3    " + seventy + "...";
        // Trimming comes before the cut: in the other order the three spaces would use up three of
        // the 70 places and leave 67 letters.
        QTest::newRow("spaces around the body removed first")
            << test::section(1, 7, "I", "   " + seventy + "b") << "Page: 7    " + seventy + "...";
        data::Section empty = test::section(1, 12, "I", "");
        // Clears the optional itself, since a null body is a different case from the empty string
        // passed above.
        empty.body.reset();
        QTest::newRow("null body") << empty << "Page: 12    ...";
    }

    void selectionLine() {
        QFETCH(data::Section, section);
        QFETCH(QString, line);
        QCOMPARE(feast::selectionLine(section), line);
    }

    void block_data() {
        QTest::addColumn<data::Section>("section");
        QTest::addColumn<QString>("block");
        const QString head = kAssembly + "  -  The Feast of Glory (April 9)\r\n\r\n";
        QTest::newRow("roman and page") << test::section(9, 40, "XII", "Body text.\r\nSecond line.")
                                        << head + "XII  Body text.\r\nSecond line.\r\n\r\nThe Velmoran p.40";
        // Two blanks part the numeral from the body; with the body's own leading blank that makes
        // three.
        QTest::newRow("roman trimmed, body kept as it is")
            << test::section(9, 41, "  XIII ", " spaced ") << head + "XIII   spaced \r\n\r\nThe Velmoran p.41";
        data::Section noRoman = test::section(9, 5, "", "Text.");
        noRoman.roman.reset();
        QTest::newRow("null roman gives two leading spaces") << noRoman << head + "  Text.\r\n\r\nThe Velmoran p.5";
    }

    void block() {
        QFETCH(data::Section, section);
        QFETCH(QString, block);
        QCOMPARE(feast::feastBlock(kAssembly, QStringLiteral("Glory (April 9)"), section), block);
    }

    void fileOfTwoWritings() {
        const QByteArray marker = "---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------";
        // Entry 0 of the list is a placeholder and is skipped. The marker follows the last writing
        // too, not just the gap between two.
        QCOMPARE(feast::feastFileText({QString(), "one\r\n\r\nA", "two"}).toUtf8(),
                 "one\r\n\r\nA\r\n\r\n" + marker + "\r\n\r\ntwo\r\n\r\n" + marker + "\r\n\r\n");
        // With the placeholder alone the file text is empty, without even a marker.
        QCOMPARE(feast::feastFileText({QString()}).toUtf8(), QByteArray());
    }

    void shortResultQuestion() {
        QCOMPARE(feast::shortResultQuestion(3, 5),
                 QStringLiteral("Only 3 Writtings were found, while you requested  5\r\n\r\nContinue on?"));
    }

    void savedMessage() {
        QCOMPARE(feast::savedMessage("/home/r/feast.txt"),
                 QStringLiteral("Done. Now exit this program and go to your copy of Microsoft Word, or Lotus Word "
                                "Pro, or WordPerfect etc. and load the file: \r\n\r\n/home/r/feast.txt to edit it."));
    }
};

VELMO_TEST(FeastLayoutTest)
#include "tst_layout.moc"
