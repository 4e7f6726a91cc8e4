// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchFixture.h"
#include "search/SearchActions.h"
#include "search/frmHeaders.h"
#include "search/frmQuery.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

using namespace velmo;
using search::frmHeaders;
using test::section;

namespace {
// Checks the headers index, a list of one line per section that is opened from the go-to bar or
// from the query dialog. openIndex() clicks the bar's button and returns the index that is open in
// the reader's window, or null. A plain listing runs from the reader's current section onward and
// a query's from its first row, so a line's position and that start give the section a choice must
// lead to. Building the list must leave the reader as it was, and choosing a line moves it and
// closes the index. The index also keeps itself in front of the reader, which the tests follow
// through the beeps recorded.
frmHeaders* openIndex(test::SearchReader& main) {
    main.goToBar->cmdGoTo->click();
    return test::openWindow<frmHeaders>(*main);
}

// Rows count from 1. In a numberedBook() the row is also the section's ID, so moveTo(main, 5)
// stands on section 5.
void moveTo(test::SearchReader& main, int row) {
    main->cursor().moveFirst();
    for (int i = 1; i < row; ++i)
        main->cursor().moveNext();
}
} // namespace

class HeadersTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;

private slots:
    void init() { m_services = test::installRecordingServices(); }

    void theListStartsAtThePageShownAndLeavesTheReaderThere() {
        std::vector<data::Section> rows;
        for (int i = 1; i <= 40; ++i)
            rows.push_back(section(100 + i, 3 + i / 4, {}, QStringLiteral("   body of %1   ").arg(i)));
        // Entry 35 is section 136. Its 90 letters are longer than a line of the index shows.
        rows[35].body = QString(90, QLatin1Char('y'));
        auto main = test::openSearchReader(rows, 4);
        QVERIFY(main);
        moveTo(main, 30);
        const QString page = test::pageText(*main);
        const QString caption = main->caption();

        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        // From row 30 to row 40, both included, makes 11 lines.
        QCOMPARE(index->windowTitle(), QStringLiteral("All headers from current page onward (11 displayed)"));
        QCOMPARE(index->lstAll->count(), 11);
        // The page is 3 + 30 / 4 = 10 in whole numbers. The blanks around the body are dropped,
        // and the dots follow even a body that was not cut.
        QCOMPARE(index->lstAll->item(0)->text(), QStringLiteral(" Page: 10  body of 30..."));
        QCOMPARE(index->lstAll->item(6)->text(), QStringLiteral(" Page: 12  ") + QString(70, QLatin1Char('y')) + "...");
        QCOMPARE(index->HeaderID.front(), std::optional<qint64>(130));
        QCOMPARE(index->HeaderID.back(), std::optional<qint64>(140));
        QCOMPARE(index->lstAll->currentRow(), 0);
        QVERIFY(index->lstAll->item(0)->isSelected());
        // Both flags must be down once the listing is over. With ScreenBusy left up, the reader's
        // cursor would move without the page being redrawn.
        QVERIFY(!main->state().ScreenBusy);
        QVERIFY(!main->state().SuppressLocate);
        QCOMPARE(test::currentId(*main), 130);
        QCOMPARE(test::pageText(*main), page);
        QCOMPARE(main->caption(), caption);

        // Escape closes the index without making a choice, although its first line is selected.
        QTest::keyClick(index->lstAll, Qt::Key_Escape);
        QVERIFY(!index->isLoaded());
        QCOMPARE(test::currentId(*main), 130);
        QCOMPARE(test::pageText(*main), page);
    }

    void atMost500LinesAreListed() {
        auto main = test::openSearchReader(test::numberedBook(620), 4);
        QVERIFY(main);
        moveTo(main, 2);
        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        QCOMPARE(index->lstAll->count(), 500);
        QCOMPARE(index->HeaderID.size(), std::size_t(500));
        QCOMPARE(index->windowTitle(), QStringLiteral("All headers from current page onward (500 displayed)"));
        QCOMPARE(index->lstAll->item(499)->text(), QStringLiteral(" Page: 128  verse 501..."));
        QCOMPARE(test::currentId(*main), 2);
        index->close();
    }

    // The lines are laid out from one size; the list still scrolls across to the end of
    // its widest line wherever it stands, and no further.
    void theListScrollsAcrossToItsWidestLine() {
        std::vector<data::Section> rows = test::numberedBook(12);
        // 70 characters is as much of a body as a line shows, so neither of these is cut. Both
        // lines have the same number of characters, so a width judged by length alone could not
        // tell them apart.
        rows[4].body = QString(70, QLatin1Char('W'));
        rows[7].body = QString(70, QLatin1Char('m'));
        auto main = test::openSearchReader(rows, 4);
        QVERIFY(main);
        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        QListWidget* list = index->lstAll;
        const int widest = list->sizeHintForIndex(list->model()->index(4, 0)).width();
        QVERIFY(widest > list->viewport()->width());
        // The farthest scroll position plus the visible width must equal the widest line: less
        // would hide its end, more would show empty space. The range is set when the list is laid
        // out, hence the wait.
        QTRY_COMPARE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), widest);
        for (int row = 0; row < list->count(); ++row)
            QCOMPARE(list->visualItemRect(list->item(row)).height(), list->visualItemRect(list->item(0)).height());
        index->close();
    }

    void aQueryIsListedFromItsFirstRow() {
        std::vector<data::Section> rows = test::numberedBook(40);
        // Marks entries 0, 3, 6 and so on up to 39, which makes 14 rows with the IDs 1, 4, 7 and
        // onward.
        for (int i = 0; i < 40; i += 3)
            rows[i].body = *rows[i].body + QStringLiteral(" chosen");
        auto main = test::openSearchReader(rows, 4);
        QVERIFY(main);
        main.queryBar->cmdQuery[0]->click();
        auto* dialog = test::openWindow<search::frmQuery>(*main);
        QVERIFY(dialog);
        dialog->txtQuery[0]->setText(QStringLiteral("chosen"));
        dialog->cmdQuery[0]->click();
        QCOMPARE(main->cursor().recordCount(), 14);
        // Two steps inside the query lead from section 1 past 4 to 7, so a listing from the
        // current section would give 12 lines, not 14.
        main->cursor().moveNext();
        main->cursor().moveNext();
        QCOMPARE(test::currentId(*main), 7);

        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        QCOMPARE(index->windowTitle(), QStringLiteral("Headers from your 'Query' (14 displayed)"));
        QCOMPARE(index->lstAll->item(0)->text(), QStringLiteral(" Page: 3  verse 1 chosen..."));
        QCOMPARE(test::currentId(*main), 7);
        index->close();
    }

    void goMovesTheReaderToTheChosenSection_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("button") << "button";
        QTest::newRow("Enter in the list") << "enter";
    }
    void goMovesTheReaderToTheChosenSection() {
        QFETCH(QString, how);
        auto main = test::openSearchReader(test::numberedBook(20), 4);
        QVERIFY(main);
        moveTo(main, 5);
        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        QVERIFY(test::becomesActive(index));
        QListWidget* list = index->lstAll;
        list->setCurrentRow(3);
        if (how == QLatin1String("double-click")) {
            // The rectangle is in the viewport's coordinates, so the mouse events go to the
            // viewport and not to the list.
            const QRect place = list->visualItemRect(list->item(3));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
        } else if (how == QLatin1String("button")) {
            index->cmdOk->click();
        } else {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        }
        QVERIFY(!index->isLoaded());
        QCOMPARE(test::currentId(*main), 8);
        QVERIFY(test::pageText(*main).startsWith(QStringLiteral("verse 8\r\n\r\nverse 9")));
        QVERIFY(m_services.messages->shown.empty());
    }

    void theEnterThatOpenedTheIndexIsNoChoice() {
        auto main = test::openSearchReader(test::numberedBook(20), 4);
        QVERIFY(main);
        moveTo(main, 5);
        main.queryBar->cmdQuery[0]->click();
        auto* dialog = test::openWindow<search::frmQuery>(*main);
        QVERIFY(dialog);
        QVERIFY(test::becomesActive(dialog));
        dialog->txtQuery[0]->setText(QStringLiteral("verse"));
        dialog->chkHeader->setChecked(true);
        // Enter goes down in the query dialog and comes up in the index it opened.
        QTest::keyPress(dialog->txtQuery[0], Qt::Key_Return);
        frmHeaders* index = test::openWindow<frmHeaders>(*main);
        QVERIFY(index);
        index->lstAll->setCurrentRow(3);
        // Only the release reaches the list, its press having gone to the dialog. Taken as a
        // choice, it would close the index and move the reader to section 4.
        QTest::keyRelease(index->lstAll, Qt::Key_Return);
        QVERIFY(index->isLoaded());
        // The reader stood on section 5 before; the query put it on its own first row.
        QCOMPARE(test::currentId(*main), 1);

        QTest::keyClick(index->lstAll, Qt::Key_Return);
        QVERIFY(!index->isLoaded());
        QCOMPARE(test::currentId(*main), 4);
    }

    void enterOnTheFocusedCloseButtonCloses() {
        auto main = test::openSearchReader(test::numberedBook(20), 4);
        QVERIFY(main);
        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        QVERIFY(test::becomesActive(index));
        index->lstAll->setCurrentRow(3);
        index->cmdAll->setFocus();
        QTest::keyClick(index->cmdAll, Qt::Key_Return);
        QVERIFY(!index->isLoaded());
        QCOMPARE(test::currentId(*main), 1);
    }

    void theIndexComesBackWithABeep() {
        auto main = test::openSearchReader(test::numberedBook(10), 4);
        QVERIFY(main);
        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        QVERIFY(test::becomesActive(index));
        main->widget()->activateWindow();
        QTRY_COMPARE(m_services.screen->beeps, 1);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(index));
        // Checked again once the index is back in front, so that a second beep on its return is
        // noticed.
        QCOMPARE(m_services.screen->beeps, 1);

        // A second opening only brings it to the front; the list is not built again.
        main->cursor().moveLast();
        // The reader now stands on section 10, so a list built anew would hold one line and not
        // 10.
        QCOMPARE(openIndex(main), index);
        QCOMPARE(index->lstAll->count(), 10);
        index->cmdAll->click();
        QVERIFY(!index->isLoaded());
        QCOMPARE(test::currentId(*main), 10);
    }

    void aQueryDialogOpenedOverTheIndexKeepsTheFront() {
        auto main = test::openSearchReader(test::numberedBook(10), 4);
        QVERIFY(main);
        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        QVERIFY(test::becomesActive(index));
        main.queryBar->cmdQuery[0]->click();
        auto* dialog = test::openWindow<search::frmQuery>(*main);
        QVERIFY(dialog);
        QVERIFY(test::becomesActive(dialog));
        // Neither takes the front from the other in turn.
        QVERIFY(test::becomesActive(dialog));
        // A beep here would mean that the index had called itself back in front of the dialog.
        QCOMPARE(m_services.screen->beeps, 0);
        QVERIFY(dialog->cboAndOr[0]->currentText() == QStringLiteral("AND"));
        dialog->close();
        index->close();
    }

    void aListingThatCannotReadItsSectionShowsTheWholeBookAgain() {
        auto main = test::openSearchReader(test::numberedBook(12), 4);
        QVERIFY(main);
        moveTo(main, 5);
        // Stepped before the first row, the cursor has no section to read.
        main->cursor().moveFirst();
        main->cursor().movePrevious();
        QVERIFY(main->cursor().bof());

        frmHeaders* index = openIndex(main);
        QVERIFY(index);
        QCOMPARE(index->lstAll->count(), 0);
        QCOMPARE(index->windowTitle(), QStringLiteral("All Headers"));
        QVERIFY(!main->state().ScreenBusy);
        QVERIFY(!main->state().SuppressLocate);
        QVERIFY(main->cursor().isTable());
        // With no row to return to, the reader falls back to the first section of the whole book
        // instead of staying before it.
        QCOMPARE(test::currentId(*main), 1);
        QVERIFY(test::pageText(*main).startsWith(QStringLiteral("verse 1\r\n\r\nverse 2")));
        QVERIFY(m_services.messages->shown.empty());
        index->close();
    }
};

VELMO_TEST(HeadersTest)
#include "tst_headers.moc"
