// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/NavigationActions.h"
#include "navigation/frmGoto.h"
#include "support/FakeReader.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace velmo;

namespace {
// Pages 3 to 257 with gaps: nothing on 1, 2, 4, 6 to 11, 13, 15 to 39, 41 to 51.
std::vector<data::Section> gotoBook() {
    // The first number of a row is the id that currentId reports, the second its page. Pages 3 and
    // 12 hold two sections each, so a jump has to pick the first of them: page 12 means id 4, not
    // id 5. The gap before page 52 is wide enough to try the limit of the forward search from both
    // sides.
    return {
        test::section(1, 3, QStringLiteral("I"), QStringLiteral("Page three, first.")),
        test::section(2, 3, QStringLiteral("II"), QStringLiteral("Page three, second.")),
        test::section(3, 5, QStringLiteral("III"), QStringLiteral("Page five.")),
        test::section(4, 12, QStringLiteral("IV"), QStringLiteral("Page twelve, first.")),
        test::section(5, 12, QStringLiteral("V"), QStringLiteral("Page twelve, second.")),
        test::section(6, 14, QStringLiteral("VI"), QStringLiteral("Page fourteen.")),
        test::section(7, 40, QStringLiteral("VII"), QStringLiteral("Page forty.")),
        test::section(8, 52, QStringLiteral("VIII"), QStringLiteral("Page fifty-two.")),
        test::section(9, 257, QStringLiteral("IX"), QStringLiteral("Page two hundred fifty-seven.")),
    };
}

// Gives -1 when there is no current row or the row has no id. The book above has ids 1 to 9, so -1
// can't match an expected section, and a lost position shows up as a failed comparison instead of
// a null dereference.
qint64 currentId(const session::ReaderWindow& main) {
    const data::Section* row = main.currentSection();
    return row && row->id ? *row->id : -1;
}
} // namespace

// Tools, "&Goto Page...": the window that goes to a page of the book.
class GotoPageTest final : public test::FakeReaderTest {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so a jump made
    // by one row can't shift the start of the next. It hides the base class's init, which
    // therefore has to be called by name, and before the book is opened. The reader then stands on
    // id 1.
    void init() {
        test::FakeReaderTest::init();
        open(gotoBook());
    }
    // Runs after each test function and data row, also after a failed one. Like init it hides the
    // base version and has to pass the call on.
    void cleanup() { test::FakeReaderTest::cleanup(); }

    void opensWithThePageList() {
        navigation::showGotoPage(*m_reader);
        auto* dialog = m_reader->widget()->findChild<navigation::frmGoto*>();
        QVERIFY(dialog);
        // The window system reports activation some time after the window is shown, so the state
        // is read only once that has happened.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Go to page..."));
        // Centred on the 1280 x 1024 screen of the test.
        QCOMPARE(dialog->pos(), QPoint((1280 - dialog->width()) / 2, (1024 - dialog->height()) / 2));
        // The list runs through every number from the first page to the last, gaps included: 257 -
        // 3 + 1 = 255 entries, so the last index, 254, holds 257.
        QCOMPARE(dialog->cmbPage->count(), 255);
        QCOMPARE(dialog->cmbPage->itemText(0), QStringLiteral("3"));
        QCOMPARE(dialog->cmbPage->itemText(254), QStringLiteral("257"));
        QCOMPARE(dialog->cmbPage->currentText(), QStringLiteral("3"));
        QCOMPARE(dialog->cmdGoto[0]->text(), QStringLiteral("&Go!"));
        // Return typed in the page box relies on this default button; enterGoesAndEscapeCancels
        // goes that way.
        QVERIFY(dialog->cmdGoto[0]->isDefault());
        QCOMPARE(dialog->cmdGoto[1]->text(), QStringLiteral("&Cancel"));
        // A title bar shows the caption whole, in a bold face, beside the window's icon and three buttons.
        QFont titleFace = dialog->font();
        titleFace.setBold(true);
        // The limit is the width of the bold caption plus 96 pixels for the icon and the buttons.
        QVERIFY(dialog->width() >= QFontMetrics(titleFace).horizontalAdvance(dialog->windowTitle()) + 4 * 24);
        // Shown again while it is open, the same window comes to the front.
        navigation::showGotoPage(*m_reader);
        QCOMPARE(m_reader->widget()->findChildren<navigation::frmGoto*>().size(), qsizetype(1));
    }

    // Qt Test calls this first and then runs the test of the same name once per row. In landsOn, 3
    // stands for "stayed where it was", since the test starts on id 3. No row asks for page 5, so
    // 3 can't also mean a jump that found something.
    void goesToTheFirstSectionOfThePageOrTheNextWithinTen_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint64>("landsOn");
        QTest::newRow("listed page") << "257" << qint64(9);
        QTest::newRow("page 1 carried on to 3") << "1" << qint64(1);
        QTest::newRow("page 2 carried on to 3") << "2" << qint64(1);
        QTest::newRow("first of the page") << "12" << qint64(4);
        QTest::newRow("blanks around") << " 40 " << qint64(7);
        // The digits in front count and the rest is dropped, so this is page 12.
        QTest::newRow("letters after") << "12abc" << qint64(4);
        // Page 12 is nearer to 13 than page 14 is, but it lies behind; the search goes forward and
        // takes id 6.
        QTest::newRow("next page, never back") << "13" << qint64(6);
        // 42 + 10 = 52 is the last page still within reach.
        QTest::newRow("ten further") << "42" << qint64(8);
        // The value is within the accepted range, so no message appears, but it matches no
        // section. Page 14 is not reached from it either, and the reader stays on id 3.
        QTest::newRow("fraction: nothing") << "12.5" << qint64(3);
        // 41 + 10 = 51 is still blank, and page 52 is one too far.
        QTest::newRow("eleven further: nothing") << "41" << qint64(3);
    }
    void goesToTheFirstSectionOfThePageOrTheNextWithinTen() {
        QFETCH(QString, entry);
        QFETCH(qint64, landsOn);
        // Start on page five, so that a jump that finds nothing is seen to stay there.
        m_reader->cursor().moveNext();
        // The two steps lead from id 1 over id 2, which is also on page 3, to id 3, the one
        // section on page 5.
        m_reader->cursor().moveNext();
        QCOMPARE(currentId(*m_reader), qint64(3));
        // Taken before the window opens, so that the rows which find nothing can show that neither
        // the text nor the caption changed.
        const QString pageBefore = m_reader->page()->toPlainText();
        const QString captionBefore = m_reader->caption();

        // A QPointer turns null when its window is destroyed, which lets the test wait for that
        // without touching freed memory.
        QPointer<navigation::frmGoto> dialog = openGoto();
        QVERIFY(dialog);
        // Sets the text without picking a list entry, so entries the list doesn't hold, such as
        // "12abc" or "1", reach the button as typed.
        dialog->cmbPage->setEditText(entry);
        QTest::mouseClick(dialog->cmdGoto[0], Qt::LeftButton);

        // The window may be destroyed after the click has returned, so this keeps handling events
        // until the pointer is null.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(currentId(*m_reader), landsOn);
        QVERIFY(m_services.messages->shown.empty());
        // The flag has to be down after a jump that found nothing as well as after one that
        // landed.
        QVERIFY(!m_reader->state().PageSeekActive);
        if (landsOn == 3) {
            QCOMPARE(m_reader->page()->toPlainText(), pageBefore);
            QCOMPARE(m_reader->caption(), captionBefore);
        } else {
            // The section landed on has to stand at the top of the page, not merely somewhere on
            // it.
            const QString body = m_reader->cursor().field(u"body").toString();
            QVERIFY(m_reader->page()->toPlainText().startsWith(body));
        }
    }

    // These are entries with no number in front and numbers outside 1 to 257. Pages 1 and 2 are
    // missing here on purpose: the message names 3 as the lowest page, yet both are accepted and
    // carried on to page 3, as the rows of the test above show.
    void refusesEntriesOutsideOneTo257_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("above") << "258";
        QTest::newRow("text") << "page";
    }
    void refusesEntriesOutsideOneTo257() {
        QFETCH(QString, entry);
        QPointer<navigation::frmGoto> dialog = openGoto();
        QVERIFY(dialog);
        // Focus is put on the button first, so that the later check on cmbPage proves that the
        // refusal moved it back.
        dialog->cmdGoto[0]->setFocus();
        dialog->cmbPage->setEditText(entry);
        QTest::mouseClick(dialog->cmdGoto[0], Qt::LeftButton);

        // The fake keeps each message in a list, so the click returns without anyone having to
        // answer a box.
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        const test::ShownMessage& shown = m_services.messages->shown.front();
        QCOMPARE(shown.icon, platform::Icon::Information);
        QCOMPARE(shown.buttons, platform::Buttons::Ok);
        QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        QCOMPARE(shown.text, QStringLiteral("Please enter or choose a number between 3 and 257"));
        // A refusal keeps the window open for another try, and the reader stays on id 1, where
        // init left it.
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QTRY_VERIFY(dialog->cmbPage->hasFocus());
        QVERIFY(!m_reader->state().PageSeekActive);
        QCOMPARE(currentId(*m_reader), qint64(1));
    }

    // The list, the range taken and the message follow the book's own first and last page.
    void takesItsPagesFromTheBook_data() {
        // listed is last page - first page + 1, up to a limit of 10000 entries. Pages 3 to 282
        // give 280, and 5 to 40 give 36.
        QTest::addColumn<QList<qint64>>("pages"); // one section on each
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("entry"); // lands on the section of that page
        QTest::addColumn<QString>("landsOnPage");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("a longer book") << QList<qint64>{3, 4, 258, 270, 282} << 280 << "282"
                                       << "282"
                                       << "283"
                                       << "Please enter or choose a number between 3 and 282";
        // 276 has no section; the next one is on 282, six pages further and so within ten.
        QTest::newRow("past the old last page, carried on") << QList<qint64>{3, 275, 282} << 280 << "276"
                                                            << "282"
                                                            << "0"
                                                            << "Please enter or choose a number between 3 and 282";
        // Page 1 is accepted although the book begins at 5, and is carried on four pages to it.
        QTest::newRow("a book from page 5") << QList<qint64>{5, 9, 40} << 36 << "1"
                                            << "5"
                                            << "41"
                                            << "Please enter or choose a number between 5 and 40";
        // The range would give 999998 entries, and the list stops at 10000, which ends it at page
        // 10002. The limit concerns the list alone: 1000000 can still be typed and is found.
        QTest::newRow("a page column past any book") << QList<qint64>{3, 1000000} << 10000 << "1000000"
                                                     << "1000000"
                                                     << "1000001"
                                                     << "Please enter or choose a number between 3 and 1000000";
    }
    void takesItsPagesFromTheBook() {
        QFETCH(QList<qint64>, pages);
        QFETCH(int, listed);
        QFETCH(QString, entry);
        QFETCH(QString, landsOnPage);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        // init has already opened the standard book, so that reader is given up before another one
        // is opened.
        m_reader.reset();
        std::vector<data::Section> rows;
        // Ids follow the order of the list: rows.size() is still 0 for the first page, which makes
        // its id 1.
        for (qint64 page : pages)
            rows.push_back(test::section(rows.size() + 1, page, QString(), QStringLiteral("Page %1.").arg(page)));
        open(rows);

        QPointer<navigation::frmGoto> dialog = openGoto();
        QVERIFY(dialog);
        QCOMPARE(dialog->cmbPage->count(), listed);
        QCOMPARE(dialog->cmbPage->itemText(0), QString::number(pages.front()));
        QCOMPARE(dialog->cmbPage->itemText(listed - 1), QString::number(pages.front() + listed - 1));
        // The refused entry comes first and the good one follows in the same window, which shows
        // that a refusal leaves it usable. The message count must still be 1 at the end.
        dialog->cmbPage->setEditText(refused);
        QTest::mouseClick(dialog->cmdGoto[0], Qt::LeftButton);
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        QCOMPARE(m_services.messages->shown.front().text, message);
        QVERIFY(dialog);

        dialog->cmbPage->setEditText(entry);
        QTest::mouseClick(dialog->cmdGoto[0], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(m_reader->cursor().field(u"page").toString(), landsOnPage);
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
    }

    void enterGoesAndEscapeCancels() {
        QPointer<navigation::frmGoto> dialog = openGoto();
        QVERIFY(dialog);
        // Selects what the box already shows, so that the typed digits replace it instead of being
        // joined to it.
        dialog->cmbPage->lineEdit()->selectAll();
        QTest::keyClicks(dialog->cmbPage->lineEdit(), QStringLiteral("14"));
        QTest::keyClick(dialog->cmbPage->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(currentId(*m_reader), qint64(6));

        dialog = openGoto();
        QVERIFY(dialog);
        dialog->cmbPage->setEditText(QStringLiteral("257"));
        // The key goes to the edit field inside the combo box, where a user's key press would
        // arrive, and has to cancel the window from there. Had 257 been taken, the reader would
        // stand on id 9 instead of id 6.
        QTest::keyClick(dialog->cmbPage->lineEdit(), Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(currentId(*m_reader), qint64(6));

        dialog = openGoto();
        QVERIFY(dialog);
        dialog->cmbPage->setEditText(QStringLiteral("257"));
        QTest::mouseClick(dialog->cmdGoto[1], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(currentId(*m_reader), qint64(6));

        // The close box is Cancel too.
        dialog = openGoto();
        QVERIFY(dialog);
        dialog->cmbPage->setEditText(QStringLiteral("257"));
        // close() returns true when the window accepted the request, so a window that refused to
        // close would fail here.
        QVERIFY(dialog->close());
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(currentId(*m_reader), qint64(6));
        QVERIFY(!m_reader->state().PageSeekActive);
    }

    void withAQueryPagesWithoutItsRowsAreSkipped() {
        // The query holds the sections on pages 3, 14 and 257 only.
        using data::Criterion;
        using data::Field;
        // Ids 1, 6 and 9, joined with Or. The cursor is then refreshed before the window opens, so
        // the search runs on these three rows.
        m_reader->cursor().setRecordSource(Criterion::chain(
            Criterion::numberEquals(Field::ID, 1), {{data::Connector::Or, Criterion::numberEquals(Field::ID, 6)},
                                                    {data::Connector::Or, Criterion::numberEquals(Field::ID, 9)}}));
        m_reader->cursor().refresh();
        // Set by hand, because the test gives the query straight to the cursor.
        m_reader->state().QueryActive = true;
        QPointer<navigation::frmGoto> dialog = openGoto();
        QVERIFY(dialog);
        // Ids 4 and 5 on page 12 are not in the query and page 13 is blank, so the search ends on
        // page 14, id 6.
        dialog->cmbPage->setEditText(QStringLiteral("12"));
        QTest::mouseClick(dialog->cmdGoto[0], Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(currentId(*m_reader), qint64(6));
    }

    void comesBackToTheFrontWhenTheMainWindowIsActivated() {
        QPointer<navigation::frmGoto> dialog = openGoto();
        QVERIFY(dialog);
        QCOMPARE(m_services.screen->beeps, 0);
        // Activating the reader while the go-to window is open has to give one beep and bring that
        // window back. Both follow from window system events, hence the waiting checks.
        m_reader->widget()->activateWindow();
        QTRY_COMPARE(m_services.screen->beeps, 1);
        QTRY_VERIFY(dialog->isActiveWindow());
        QVERIFY(dialog->isVisible());
    }

private:
    // Gives null when no window was found, so callers verify the pointer first. A window that
    // doesn't become active only causes a warning, and the test goes on with it.
    QPointer<navigation::frmGoto> openGoto() {
        navigation::showGotoPage(*m_reader);
        auto* dialog = m_reader->widget()->findChild<navigation::frmGoto*>();
        if (dialog && !QTest::qWaitForWindowActive(dialog))
            qWarning("The go-to window did not become active");
        return dialog;
    }
};

VELMO_TEST(GotoPageTest)
#include "tst_goto.moc"
