// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"
#include "navigation/History.h"
#include "navigation/frmGoto.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "search/SearchActions.h"
#include "search/frmHeaders.h"
#include "search/frmQuery.h"
#include "settings/Settings.h"
#include "support/MainWindow.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace velmo;
using test::section;

namespace {

// Twenty sections, four to a printed page from page 3; "Part Two" begins at section 11,
// and only sections 6 and 15 speak of love.
std::vector<data::Section> book() {
    std::vector<data::Section> rows;
    // Integer division puts sections 1 to 4 on page 3, 5 to 8 on page 4 and 9 to 12 on page 5.
    // Section 9 gives 3 + 8 / 4 = 5, so a jump to page 5 lands on section 9. Each body ends in its
    // section's number, so the text shown tells which section it is.
    for (int i = 1; i <= 20; ++i) {
        const QString label = i >= 11 ? QStringLiteral("Part Two") : QStringLiteral("Part One");
        const QString body =
            i == 6 || i == 15 ? QStringLiteral("of love %1").arg(i) : QStringLiteral("verse %1").arg(i);
        rows.push_back(section(i, 3 + (i - 1) / 4, label, body));
    }
    return rows;
}

// Gives -1 when there is no current section or it has no id, so a comparison fails with a readable
// value instead of dereferencing nothing.
qint64 top(const test::ReaderDriver& ui) {
    const data::Section* s = ui.cursor().current();
    return s && s->id ? *s->id : -1;
}

// Takes the first direct child window of the type that is loaded, passing over one that exists but
// is not, and gives null if there is none.
template <class Window> Window* openWindow(const test::ReaderDriver& ui) {
    for (Window* w : ui.window().findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        if (w->isLoaded())
            return w;
    }
    return nullptr;
}

} // namespace

class HistoryTest final : public test::ReaderTest {
    Q_OBJECT

    navigation::History& history() { return ui().history(); }

    // Three sections on by the button: paging, which is no jump.
    void pageToTheFourth() {
        // The reader starts at section 1 and each click moves one section, so three clicks reach 4
        // without adding a place to the history.
        for (int i = 0; i < 3; ++i)
            ui().datMainButton(2)->click();
        QCOMPARE(top(ui()), 4);
    }

    // Makes one jump of the named kind through the reader's own controls, or through the function
    // behind them. A failed check in here returns from this helper alone and the calling test goes
    // on; an unknown kind does nothing, which the caller notices as a wrong section.
    void jump(const QString& kind) {
        if (kind == QLatin1String("find")) {
            ui().txtFind()->setText(QStringLiteral("love"));
            ui().cmdFind(0)->click();
        } else if (kind == QLatin1String("go to page")) {
            ui().choose(reader::MenuItem::GotoPage);
            auto* dialog = m_main->findChild<navigation::frmGoto*>();
            QVERIFY(dialog);
            dialog->cmbPage->setCurrentText(QStringLiteral("5"));
            dialog->cmdGoto[0]->click();
        } else if (kind == QLatin1String("page bar")) {
            // The bar's value is a printed page number, so 5 lands on section 9, just as Go to
            // Page does.
            ui().hsbMain()->setValue(5);
        } else if (kind == QLatin1String("locate")) {
            search::cmbGoto_Click(ui().window(), QStringLiteral("Part Two"));
        } else if (kind == QLatin1String("bookmark")) {
            // The bookmark is written straight into the settings store; menu slot 3 is the one
            // that opens the first stored bookmark.
            m_home->store.BookMarks[0].id = QStringLiteral("12");
            ui().choose(reader::MenuItem::BookmarkSlot, 3);
        } else if (kind == QLatin1String("headers index")) {
            ui().choose(reader::MenuItem::HeadersIndex);
            auto* index = openWindow<search::frmHeaders>(ui());
            QVERIFY(index);
            // From section 4, row 0 is section 4 itself, so row 6 is section 10.
            index->lstAll->setCurrentRow(6); // the list begins at the section shown
            index->cmdOk->click();
        } else if (kind == QLatin1String("query")) {
            ui().cmdQuery(0)->click();
            auto* dialog = openWindow<search::frmQuery>(ui());
            QVERIFY(dialog);
            dialog->txtQuery[0]->setText(QStringLiteral("love"));
            dialog->cmdQuery[0]->click();
        }
    }

private slots:
    // The section choice is made after the book is open, as it acts on the window's menu. It
    // leaves the buttons stepping one section at a time, which the section numbers in these tests
    // depend on.
    void init() {
        test::ReaderTest::init();
        open(book());
        QVERIFY(m_main);
        ui().choose(reader::MenuItem::SectionsChoice, 1);
    }

    void backAndForwardAfterEachKindOfJump_data() {
        QTest::addColumn<QString>("kind");
        // The section each jump must reach when it starts from section 4; the history checks are
        // then the same for every kind.
        QTest::addColumn<qint64>("landed");
        QTest::newRow("find") << "find" << qint64(6);
        QTest::newRow("go to page") << "go to page" << qint64(9);
        QTest::newRow("the page bar") << "page bar" << qint64(9);
        QTest::newRow("locate a label") << "locate" << qint64(11);
        QTest::newRow("bookmark") << "bookmark" << qint64(12);
        QTest::newRow("headers index") << "headers index" << qint64(10);
        QTest::newRow("query") << "query" << qint64(6);
    }
    void backAndForwardAfterEachKindOfJump() {
        QFETCH(QString, kind);
        QFETCH(qint64, landed);
        pageToTheFourth();
        // Neither opening the book nor paging may leave a place behind, or the count of 1 after
        // the jump would prove nothing.
        QCOMPARE(history().backCount(), std::size_t(0));
        QVERIFY(!history().mnuBack->isEnabled());
        jump(kind);
        QCOMPARE(top(ui()), landed);
        QCOMPARE(history().backCount(), std::size_t(1));

        history().mnuBack->trigger();
        QCOMPARE(top(ui()), 4);
        // Going back from a query must restore the whole book as well as the section, so the
        // cursor and the QueryActive flag are both checked.
        QVERIFY(ui().cursor().isTable());
        QVERIFY(!m_home->state.QueryActive);
        QVERIFY(platform::textbox::text(ui().txtMain()).startsWith(QStringLiteral("verse 4")));
        QVERIFY(history().mnuForward->isEnabled());
        // The jump left a single place, so one step back uses it up and Back is disabled again.
        QVERIFY(!history().mnuBack->isEnabled());

        history().mnuForward->trigger();
        QCOMPARE(top(ui()), landed);
        // Going forward to a place of a query brings the query back.
        QCOMPARE(ui().cursor().isTable(), kind != QLatin1String("query"));
        QCOMPARE(m_home->state.QueryActive, kind == QLatin1String("query"));
        QCOMPARE(history().backCount(), std::size_t(1));
        QCOMPARE(history().forwardCount(), std::size_t(0));
        // The query reports its count when first run; going back and then forward into it must not
        // report it a second time.
        QVERIFY(m_services.messages->shown.size() <= 1); // the query's count
    }

    void unQueryIsAJumpBackIntoTheQuery() {
        pageToTheFourth();
        jump(QStringLiteral("query"));
        ui().datMainButton(2)->click(); // the second section of the query, by paging
        QCOMPARE(top(ui()), 15);
        ui().cmdQuery(1)->click();
        QVERIFY(ui().cursor().isTable());
        QCOMPARE(top(ui()), 1);
        // The two places are section 4 in the whole book and section 15 in the query. A jump
        // stores where the reader stands when leaving, so it is 15, reached by paging, and not 6,
        // where the query landed.
        QCOMPARE(history().backCount(), std::size_t(2));

        // Back goes from 1 to 15, with the query in force again, and then to 4 in the whole book.
        // Forward twice passes through 15 and ends at 1, outside the query.
        QTest::keyClick(m_main.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(top(ui()), 15);
        QVERIFY(!ui().cursor().isTable());
        QVERIFY(m_home->state.QueryActive);
        QVERIFY(m_main->windowTitle() != QString());
        QTest::keyClick(m_main.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(top(ui()), 4);
        QVERIFY(ui().cursor().isTable());
        QTest::keyClick(m_main.get(), Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(m_main.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(top(ui()), 1);
        QVERIFY(ui().cursor().isTable());
    }

    void pagingIsNoJump() {
        // The buttons and the menu items are mixed on purpose: the path is 1, 2, 3, 2, 1, and none
        // of the four steps may count as a jump.
        ui().datMainButton(2)->click();
        ui().choose(reader::MenuItem::NextPage);
        ui().choose(reader::MenuItem::PreviousPage);
        ui().datMainButton(1)->click();
        QCOMPARE(top(ui()), 1);
        QCOMPARE(history().backCount(), std::size_t(0));
        // The first and last buttons are jumps to the ends.
        ui().datMainButton(3)->click();
        QCOMPARE(top(ui()), 20);
        QCOMPARE(history().backCount(), std::size_t(1));
    }

    void aNewJumpEndsTheWayForwardAndAHundredPlacesAreKept() {
        pageToTheFourth();
        jump(QStringLiteral("locate"));
        // Back from 11 to 4 leaves 11 ahead. The jump to the bookmark at 12 then starts a new way
        // on, so 11 is dropped and forward() returns false.
        history().back();
        QCOMPARE(history().forwardCount(), std::size_t(1));
        jump(QStringLiteral("bookmark"));
        QCOMPARE(history().forwardCount(), std::size_t(0));
        QVERIFY(!history().forward());

        // Searching through the cursor itself counts as a jump too, without any control. With the
        // place left by the bookmark jump, 121 places are stored in all, so 21 must fall away at
        // the old end: 4, 12 and then sections 1 to 19.
        for (int i = 0; i < 120; ++i)
            ui().cursor().findFirst(data::Criterion::numberEquals(data::Field::ID, double(1 + i % 20)));
        QCOMPARE(history().backCount(), navigation::History::kLimit);
        int back = 0;
        // back() returns false once no place is left, which ends the loop and makes the number of
        // successful steps the number of places kept.
        while (history().back())
            ++back;
        QCOMPARE(back, 100);
        // The oldest place kept is the one the twenty-first of the 120 jumps left.
        QCOMPARE(top(ui()), 1 + 19 % 20);
    }

    void theMouseButtonsGoBackAndForward() {
        pageToTheFourth();
        jump(QStringLiteral("locate"));
        // A text edit gets its mouse events through its viewport, so the clicks are sent there and
        // not to the edit itself.
        QTest::mouseClick(ui().txtMain()->viewport(), Qt::BackButton);
        QCOMPARE(top(ui()), 4);
        QTest::mouseClick(ui().txtMain()->viewport(), Qt::ForwardButton);
        QCOMPARE(top(ui()), 11);
    }

    void theItemsAndTheirKeys() {
        const QList<QAction*> view = ui().mnuMain(2)->actions();
        QVERIFY(view.contains(history().mnuBack));
        QVERIFY(view.contains(history().mnuForward));
        QCOMPARE(history().mnuBack->text(), QStringLiteral("&Back"));
        QCOMPARE(history().mnuForward->text(), QStringLiteral("For&ward"));
        // The portable form of a shortcut does not vary with platform or language, so the
        // comparison holds everywhere. The query test above presses these same keys.
        QCOMPARE(history().mnuBack->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Alt+Left"));
        QCOMPARE(history().mnuForward->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Alt+Right"));
    }
};

VELMO_TEST(HistoryTest)
#include "tst_readerhistory.moc"
