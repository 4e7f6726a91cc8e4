// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextBox.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QPlainTextEdit>
#include <QtTest>

using namespace velmo::platform;

// Checks that a plain text box, which holds one "\n" per line end, still gives callers "\r\n" text
// and offsets that count both characters. Text goes in through setText, and the tests compare Qt's
// own view of the box with what the textbox functions return. Recording services are installed
// again before each test.
class TextBoxTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { velmo::test::installRecordingServices(); }

    void keepsTheProgramsLineEnds() {
        QPlainTextEdit box;
        textbox::setText(&box, QStringLiteral("ab\r\n\r\ncd\r\n\r\n"));
        QCOMPARE(box.toPlainText(), QStringLiteral("ab\n\ncd\n\n"));
        QCOMPARE(textbox::text(&box), QStringLiteral("ab\r\n\r\ncd\r\n\r\n"));
    }

    void selectionOffsetsCountBothCharactersOfALineEnd() {
        QPlainTextEdit box;
        textbox::setText(&box, QStringLiteral("ab\r\n\r\ncd\r\n"));
        // In the "\r\n" text "cd" starts at 6, after "ab" and two line ends of two characters. In
        // the box it starts at 4, so the offset has to be converted both ways.
        textbox::select(&box, 6, 2);
        QCOMPARE(textbox::selStart(&box), 6);
        QCOMPARE(textbox::selLength(&box), 2);
        QCOMPARE(textbox::selText(&box), QStringLiteral("cd"));
        QCOMPARE(box.textCursor().selectedText(), QStringLiteral("cd"));
    }

    void listLinesShowLineEndsAsBlanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("crlf") << QStringLiteral("a.\r\nB") << QStringLiteral("a. B");
        // A lone "\r" or "\n" gives one blank, as does the pair in the row above.
        QTest::newRow("lone ends") << QStringLiteral("a\rb\nc") << QStringLiteral("a b c");
        QTest::newRow("none") << QStringLiteral("plain") << QStringLiteral("plain");
    }
    void listLinesShowLineEndsAsBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(textbox::singleLine(text), line);
    }

    void textTypedByTheReaderComesBackWithCrLf() {
        QPlainTextEdit box;
        textbox::setText(&box, QStringLiteral("one"));
        box.moveCursor(QTextCursor::End);
        box.insertPlainText(QStringLiteral("\ntwo"));
        QCOMPARE(textbox::text(&box), QStringLiteral("one\r\ntwo"));
    }
};

VELMO_TEST(TextBoxTest)
#include "tst_textbox.moc"
