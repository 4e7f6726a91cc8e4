// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/CopyActions.h"
#include "navigation/frmTempWindow.h"
#include "platform/ControlArray.h"
#include "platform/TextBox.h"
#include "settings/Settings.h"
#include "support/FakeReader.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace velmo;
namespace textbox = platform::textbox;

namespace {
// Each section is followed by two line ends of two characters each. "In the beginning." has 17
// characters, so position 17 is the first carriage return, and the whole page is 17 + 4 + 9 + 4 =
// 34 long.
const QString kPage = QStringLiteral("In the beginning.\r\n\r\nAnd then.\r\n\r\n");
// What the reader shows one row further on: the page starts at the current section, so section 2
// appears again, now in first place.
const QString kSecondPage = QStringLiteral("And then.\r\n\r\nThe third.\r\n\r\n");

// The index is that of the control array, not the place on screen: 0 is Close, 1 is Copy and 2 is
// Select All.
QPushButton* cmdTemp(QWidget* window, int index) {
    return platform::element<QPushButton>(window, QStringLiteral("cmdTemp"), index);
}

QPlainTextEdit* txtTempWindow(QWidget* window) {
    return window->findChild<QPlainTextEdit*>(QStringLiteral("txtTempWindow"));
}
} // namespace

// Edit, Copy and the temporary window, over a small book shown two sections a page.
class TempWindowTest final : public test::FakeReaderTest {
    Q_OBJECT

    QPlainTextEdit* txtMain() { return m_reader->page(); }

    // What the clipboard is given for a copy of text: the platform's line ends.
    static QString onClipboard(QString text) {
#ifndef Q_OS_WIN
        // Outside Windows the clipboard gets plain newlines, although the text box counts and
        // returns two characters for each line end.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
        return text;
    }

    // View, "&This text in new window...".
    navigation::frmTempWindow* openTempWindow() {
        navigation::showTempWindow(*m_reader);
        // Exactly one window is accepted. If an earlier one were still there beside the new one,
        // the result would be null and the caller's check would fail.
        const auto open = m_reader->widget()->findChildren<navigation::frmTempWindow*>();
        if (open.size() != 1)
            return nullptr;
        // Activation comes from the window system, after the window is shown.
        if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == open.front()->windowHandle(); }))
            qWarning("The temporary window did not become active");
        return open.front();
    }

private slots:
    void init() {
        // The order matters: the base class prepares m_home, the settings are written through it,
        // and the book is opened last so that the reader starts with them.
        test::FakeReaderTest::init();
        // White on blue, as a first run has it.
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=2"),
                               QStringLiteral("FontName=Arial"), QStringLiteral("FontSize=14"),
                               QStringLiteral("FontBold=-1"), QStringLiteral("FontItalic=0"),
                               QStringLiteral("ForeColor=16777215"), QStringLiteral("BackColor=16711680")});
        open({test::section(1, 1, QStringLiteral("I"), QStringLiteral("In the beginning.")),
              test::section(2, 1, QStringLiteral("II"), QStringLiteral("And then.")),
              test::section(3, 2, QStringLiteral("III"), QStringLiteral("The third."))});
        // With two paragraphs a page, sections 1 and 2 have to be on show. A failed check here
        // makes Qt Test skip the test function, so none runs on a wrong page.
        QCOMPARE(textbox::text(txtMain()), kPage);
    }
    void cleanup() {
        test::FakeReaderTest::cleanup();
    }

    // Positions and lengths count a line end as two characters. A copy needs at least two
    // characters, so an empty copied column marks the selections that are refused.
    void copy_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("copied"); // empty: refused
        QTest::newRow("nothing") << 0 << 0 << QString();
        QTest::newRow("one character") << 3 << 1 << QString();
        QTest::newRow("two characters") << 3 << 2 << QStringLiteral("th");
        // Starts right behind the 17 characters of the first sentence and takes exactly one line
        // end.
        QTest::newRow("a line end counts twice") << 17 << 2 << QStringLiteral("\r\n");
        // Position 12 is behind "In the begin". Five characters of the sentence, four of line ends
        // and three of the next section make the 12.
        QTest::newRow("across sections") << 12 << 12 << QStringLiteral("ning.\r\n\r\nAnd");
    }

    void copy() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, copied);
        // Something has to be on the clipboard beforehand, or a refusal that wiped it would go
        // unnoticed.
        m_services.clipboard->text = QStringLiteral("held before");
        textbox::select(txtMain(), start, length);
        navigation::copySelection(*m_reader);
        if (copied.isEmpty()) {
            QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
            const test::ShownMessage& m = m_services.messages->shown.front();
            QCOMPARE(m.icon, platform::Icon::Information);
            QCOMPARE(m.buttons, platform::Buttons::Ok);
            QCOMPARE(m.title, QStringLiteral("The Velmoran"));
            QCOMPARE(m.text, QStringLiteral("Please highlight some text first"));
            QVERIFY(m_services.clipboard->operations.isEmpty());
            QCOMPARE(m_services.clipboard->text, QStringLiteral("held before"));
        } else {
            QVERIFY(m_services.messages->shown.empty());
            // The list records the calls in order, so this also checks that clearing comes before
            // setting the text and that each happens once.
            QCOMPARE(m_services.clipboard->operations,
                     (QStringList{QStringLiteral("clear"), "text:" + onClipboard(copied)}));
            QCOMPARE(m_services.clipboard->text, onClipboard(copied));
        }
    }

    void opensThePageInTheReadersFontWithoutItsColours() {
        // Opened directly and not through openTempWindow, because that helper merely warns when
        // the window gets no focus, while here it is a condition of the test.
        navigation::showTempWindow(*m_reader);
        QTRY_COMPARE(m_reader->widget()->findChildren<navigation::frmTempWindow*>().size(), 1);
        navigation::frmTempWindow* w = m_reader->widget()->findChildren<navigation::frmTempWindow*>().front();
        QTRY_COMPARE(QGuiApplication::focusWindow(), w->windowHandle());
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QCOMPARE(w->windowTitle(), QStringLiteral("Temporary Window"));
        // Fifteen twips make a pixel, so 7905 / 15 = 527 and 5100 / 15 = 340. The left edge
        // checked below is 5647.5 twips, or 376.5 pixels, which is expected as 377.
        QCOMPARE(w->size(), QSize(527, 340)); // 7905 x 5100 twips at 96 DPI
        // Equal limits mean the user can't resize the window, so the fixed places of the controls
        // below hold.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        // Centred in twips: (19200 - 7905) / 2 and (15360 - 5100) / 2.
        QCOMPARE(w->pos(), QPoint(377, 342));

        QPlainTextEdit* box = txtTempWindow(w);
        QVERIFY(box);
        // The box ends at 305 of 340 pixels in height, which leaves the strip below it for the
        // buttons at 312.
        QCOMPARE(box->geometry(), QRect(0, 0, 521, 305));
        QCOMPARE(textbox::text(box), kPage);
        QCOMPARE(box->font().family(), QStringLiteral("Arial"));
        QCOMPARE(box->font().pointSize(), 14);
        QVERIFY(box->font().bold());
        QVERIFY(!box->font().italic());
        // The copy keeps the desktop's own colours, not the page's white on blue.
        QCOMPARE(box->palette().color(QPalette::Text), QApplication::palette(box).color(QPalette::Text));
        QCOMPARE(box->palette().color(QPalette::Base), QApplication::palette(box).color(QPalette::Base));

        // Listed by control index. On screen the order from the left is Copy, Select All, Close.
        const std::array<std::pair<QString, QRect>, 3> buttons{
            {{QStringLiteral("Cl&ose"), QRect(448, 312, 73, 25)},
             {QStringLiteral("&Copy"), QRect(288, 312, 73, 25)},
             {QStringLiteral("Select &All"), QRect(368, 312, 73, 25)}}};
        for (int i = 0; i < 3; ++i) {
            QPushButton* b = cmdTemp(w, i);
            QVERIFY(b);
            QCOMPARE(b->text(), buttons[std::size_t(i)].first);
            QCOMPARE(b->geometry(), buttons[std::size_t(i)].second);
        }
        // This is what lets Enter in the text press Copy, tested further down.
        QVERIFY(cmdTemp(w, 1)->isDefault());

        // Tab order: the text, Copy, Select All, Close.
        QTRY_COMPARE(QApplication::focusWidget(), box);
        for (int index : {1, 2, 0}) {
            // The key goes to whatever has the focus. The first one goes to the text box, where
            // Tab has to move on to the Copy button instead of typing a tab.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), cmdTemp(w, index));
        }
    }

    void aSecondOpeningLeavesOneWindowWithTheFreshPage() {
        // The pointer turns null when the window is destroyed, so it can show below that the first
        // window is really gone and not just hidden.
        QPointer<navigation::frmTempWindow> first = openTempWindow();
        QVERIFY(first);
        txtTempWindow(first)->moveCursor(QTextCursor::End);
        QTest::keyClicks(txtTempWindow(first), QStringLiteral("typed here"));

        m_reader->moveToNextRow();
        QCOMPARE(textbox::text(txtMain()), kSecondPage);
        // Only the stored setting changes; the reader isn't told to apply it. The new window must
        // still come up at 24 points, so it takes its font from the settings as it opens.
        m_home->store.update([&](settings::SettingsRecordType& s) { s.FontSize = 24; });
        QPointer<navigation::frmTempWindow> w = openTempWindow();
        QVERIFY(w);
        // Checked without waiting: by the time the second window is returned, the first must have
        // been destroyed, and the text typed into it with it.
        QVERIFY(first.isNull());
        QCOMPARE(m_reader->widget()->findChildren<navigation::frmTempWindow*>().size(), 1);
        QCOMPARE(textbox::text(txtTempWindow(w)), kSecondPage);
        QCOMPARE(txtTempWindow(w)->font().pointSize(), 24);
    }

    void itsTextIsItsOwnCopy() {
        navigation::frmTempWindow* w = openTempWindow();
        QVERIFY(w);
        QPlainTextEdit* box = txtTempWindow(w);
        box->moveCursor(QTextCursor::End);
        // Typing into the window must leave the reader's page alone; the checks further down cover
        // the other direction.
        QTest::keyClicks(box, QStringLiteral("mine"));
        QCOMPARE(textbox::text(txtMain()), kPage);

        // Neither the next page nor a new font reaches the open window.
        m_home->store.update([](settings::SettingsRecordType& s) { s.FontSize = 18; });
        // The reader itself has to take on both changes, or the unchanged window would prove
        // nothing.
        m_reader->ApplyDisplaySettings();
        m_reader->moveToNextRow();
        QCOMPARE(textbox::text(txtMain()), kSecondPage);
        QCOMPARE(textbox::text(box), kPage + QStringLiteral("mine"));
        QCOMPARE(box->font().pointSize(), 14);
    }

    // The same minimum as for the reader's own copy: one character is refused, two are enough, and
    // a single line end counts as two.
    void copyInTheWindow_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("copied"); // empty: refused
        QTest::newRow("nothing") << 0 << 0 << QString();
        QTest::newRow("one character") << 0 << 1 << QString();
        QTest::newRow("a word") << 0 << 2 << QStringLiteral("In");
        QTest::newRow("a line end counts twice") << 17 << 2 << QStringLiteral("\r\n");
    }

    void copyInTheWindow() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, copied);
        navigation::frmTempWindow* w = openTempWindow();
        QVERIFY(w);
        textbox::select(txtTempWindow(w), start, length);
        // Clicking moves the focus to the button, and the selection in the text box has to outlast
        // that for Copy to find it.
        QTest::mouseClick(cmdTemp(w, 1), Qt::LeftButton);
        if (copied.isEmpty()) {
            QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
            const test::ShownMessage& m = m_services.messages->shown.front();
            QCOMPARE(m.icon, platform::Icon::Information);
            QCOMPARE(m.buttons, platform::Buttons::Ok);
            QCOMPARE(m.title, QStringLiteral("The Velmoran"));
            QCOMPARE(m.text, QStringLiteral("Please highlight some test first"));
            // A refusal may not even clear the clipboard.
            QVERIFY(m_services.clipboard->operations.isEmpty());
        } else {
            QVERIFY(m_services.messages->shown.empty());
            QCOMPARE(m_services.clipboard->operations,
                     (QStringList{QStringLiteral("clear"), "text:" + onClipboard(copied)}));
        }
        // Copying or being refused leaves the window open; closing it is a separate step.
        QVERIFY(w->isVisible());
    }

    void selectAllThenCopyTakesTheWholeTextWithItsLineEnds() {
        navigation::frmTempWindow* w = openTempWindow();
        QVERIFY(w);
        QPlainTextEdit* box = txtTempWindow(w);
        box->moveCursor(QTextCursor::End);
        // Ctrl+Enter starts a new line, because Enter alone would press Copy. The text box returns
        // it as a two-character line end like the others.
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("typed"));
        QTest::keyClick(box, Qt::Key_A, Qt::AltModifier); // Select &All
        // Select All has to hand the focus back to the text box, to which the next shortcut is
        // sent.
        QTRY_COMPARE(QApplication::focusWidget(), box);
        const QString whole = kPage + QStringLiteral("\r\ntyped");
        // The selection covers the 34 characters of the page, two for the new line end and five
        // typed ones, 41 in all.
        QTRY_COMPARE(textbox::selLength(box), int(whole.size()));
        QCOMPARE(textbox::selStart(box), 0);
        QTest::keyClick(box, Qt::Key_C, Qt::AltModifier); // &Copy
        QTRY_COMPARE(m_services.clipboard->operations,
                     (QStringList{QStringLiteral("clear"), "text:" + onClipboard(whole)}));
    }

    void enterPressesTheButtonThatHasTheFocus() {
        navigation::frmTempWindow* w = openTempWindow();
        QVERIFY(w);
        QPlainTextEdit* box = txtTempWindow(w);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Tab);
        // The first Tab led to Copy, and this one leads on to Select All.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cmdTemp(w, 2));
        // The focused button has to win over the default one. Had Copy been pressed with nothing
        // selected, a message would be waiting; the checks below find none, and the clipboard
        // untouched.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(textbox::selLength(box), int(kPage.size()));
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(m_services.messages->shown.empty());
        QVERIFY(m_services.clipboard->operations.isEmpty());
    }

    void enterInTheTextPressesCopyAndCtrlEnterStartsALine() {
        navigation::frmTempWindow* w = openTempWindow();
        QVERIFY(w);
        QPlainTextEdit* box = txtTempWindow(w);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        textbox::select(box, 0, 2);
        // Return goes to the default button and not into the text, where it would have replaced
        // the selected word.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(m_services.clipboard->operations, (QStringList{QStringLiteral("clear"), QStringLiteral("text:In")}));
        textbox::select(box, 3, 3);
        // The Enter key of the number pad has a key code of its own, so it is tried separately.
        // Three characters from position 3 are "the".
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        // Each copy adds two entries, a clear and a text, so two copies make four.
        QCOMPARE(m_services.clipboard->operations.size(), 4);
        QCOMPARE(m_services.clipboard->text, QStringLiteral("the"));
        QCOMPARE(textbox::text(box), kPage);

        // Moving to the end also drops the selection, so the new line is added there and replaces
        // nothing.
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("more"));
        QCOMPARE(textbox::text(box), kPage + QStringLiteral("\r\nmore"));
        // Still four entries: Ctrl+Enter must not have pressed Copy as well.
        QCOMPARE(m_services.clipboard->operations.size(), 4);
        QVERIFY(m_services.messages->shown.empty());
        QVERIFY(w->isVisible());
    }

    // Alt+O comes from the underlined letter in "Cl&ose". Keys and modifiers are kept as plain int
    // columns and cast back when the key is sent.
    void closeAndEscUnloadIt_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+O") << int(Qt::Key_O) << int(Qt::AltModifier);
    }

    void closeAndEscUnloadIt() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QPointer<navigation::frmTempWindow> w = openTempWindow();
        QVERIFY(w);
        QTRY_COMPARE(QApplication::focusWidget(), txtTempWindow(w));
        QTest::keyClick(txtTempWindow(w), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Closing has to destroy the window and not just hide it, which may happen after the key
        // press has returned.
        QTRY_VERIFY(w.isNull());
        QVERIFY(m_reader->widget()->isVisible());
        // The reader stays open, with its page as it was.
        QCOMPARE(textbox::text(txtMain()), kPage);
        QVERIFY(openTempWindow()); // and a fresh one opens again
    }
};

VELMO_TEST(TempWindowTest)
#include "tst_tempwindow.moc"
