// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchFixture.h"
#include "search/SearchActions.h"
#include "search/frmHeaders.h"
#include "search/frmQuery.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace velmo;
using search::frmQuery;
using test::section;

// Checks the query dialog from its seven text rows and six AND/OR connectors to the rows that the
// reader then walks. A test opens a reader on a small book, opens the dialog through openQuery(),
// types with fill() and presses a button. It then reads the cursor, the kept texts in state() and
// the recorded messages. OK runs the query, the query bar's second button ends it, and a query
// without rows ends by itself. The declaration lets the data table carry lists of ids, since Qt
// Test stores its columns by metatype.
Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {
// The texts are chosen to tell rules apart: "beta" with and without "gamma" for the order of AND
// and OR, two blanks in a row in section 8, an apostrophe in section 7 and capitals in section 9.
std::vector<data::Section> queryBook() {
    return {section(1, 3, QStringLiteral("Part One"), "love and fire"),
            section(2, 3, {}, "love alone"),
            section(3, 3, {}, "fire alone"),
            section(4, 4, {}, "alpha"),
            section(5, 4, {}, "beta gamma"),
            section(6, 4, {}, "beta"),
            section(7, 5, QStringLiteral("Part Two"), "it's written"),
            section(8, 5, {}, "two  blanks"),
            section(9, 6, {}, "Seventh WORD"),
            section(10, 6, {}, "the end")};
}

frmQuery* openQuery(test::SearchReader& main) {
    main.queryBar->cmdQuery[0]->click();
    return test::openWindow<frmQuery>(*main);
}

// The rows of a query as "text" or "OR text" / "AND text" for rows 2 to 7.
void fill(frmQuery& dialog, const QStringList& rows) {
    // A row without a prefix is typed as it stands and gets AND. "AND " gives an empty text with
    // AND, and "OR fire" gives "fire" with OR. The first row has no connector, so its text is
    // never cut.
    for (int row = 0; row < rows.size() && row < 7; ++row) {
        QString text = rows[row];
        if (row > 0) {
            const bool orJoin = text.startsWith(QLatin1String("OR "));
            if (orJoin || text.startsWith(QLatin1String("AND ")))
                text = text.mid(orJoin ? 3 : 4);
            // Connector k stands before text row k + 1, hence row - 1. Entry 0 is AND and entry 1
            // is OR.
            dialog.cboAndOr[row - 1]->setCurrentIndex(orJoin ? 1 : 0);
        }
        // The dialog may open with texts kept from last time, and typed keys would be added to
        // them.
        dialog.txtQuery[row]->clear();
        QTest::keyClicks(dialog.txtQuery[row], text);
    }
}
} // namespace

// In the dialog, button 0 is OK, 1 clears the rows and 2 closes without a query. In the query bar,
// button 0 opens the dialog and 1 ends the query. The moc output is included at the end because
// the class is declared in a source file.
class QueryTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;

private slots:
    void init() { m_services = test::installRecordingServices(); }

    void theRowsSelectTheSections_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<std::vector<qint64>>("ids");
        QTest::newRow("love AND fire") << QStringList{"love", "AND fire"} << std::vector<qint64>{1};
        QTest::newRow("love OR fire") << QStringList{"love", "OR fire"} << std::vector<qint64>{1, 2, 3};
        // AND binds tighter than OR: alpha OR (beta AND gamma) gives 4 and 5. Read from left to
        // right, it would be (alpha OR beta) AND gamma, which leaves 5 alone.
        QTest::newRow("a OR b AND c") << QStringList{"alpha", "OR beta", "AND gamma"} << std::vector<qint64>{4, 5};
        // The empty row drops out together with its connector, which leaves love OR fire.
        QTest::newRow("an empty middle row") << QStringList{"love", "AND ", "OR fire"} << std::vector<qint64>{1, 2, 3};
        // The ids come in book order, not in row order: "alpha" is asked for last but its section
        // 4 stands before 9. Section 9 has "WORD", so case does not matter.
        QTest::newRow("row 7") << QStringList{"word", "", "", "", "", "", "OR alpha"} << std::vector<qint64>{4, 9};
        // The text is not trimmed: two blanks in a row occur in section 8 alone. Trimmed, the row
        // would be empty and refused.
        QTest::newRow("a row of blanks") << QStringList{"  "} << std::vector<qint64>{8};
        QTest::newRow("a quote") << QStringList{"it's"} << std::vector<qint64>{7};
        // The star matches any text, so the second row decides: "alpha" and "two  blanks" have no
        // e, which leaves out 4 and 8.
        QTest::newRow("a star") << QStringList{"*", "AND e"} << std::vector<qint64>{1, 2, 3, 5, 6, 7, 9, 10};
    }
    void theRowsSelectTheSections() {
        QFETCH(QStringList, rows);
        QFETCH(std::vector<qint64>, ids);
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        // The reader starts on the last section, so standing on the first found row afterwards is
        // the work of the query.
        main->cursor().moveLast();
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        fill(*dialog, rows);
        dialog->cmdQuery[0]->click();

        QVERIFY(main->state().QueryActive);
        QVERIFY(!main->cursor().isTable());
        QCOMPARE(test::cursorIds(*main), ids);
        QCOMPARE(test::currentId(*main), ids.front());
        // The first row alone becomes the reader's find text, whatever the other rows hold.
        QCOMPARE(main->findText, rows.front());
        QVERIFY(!dialog->isLoaded());
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        // The message has parts divided by blank lines: the heading is part 0 and the count is
        // part 1.
        QCOMPARE(m_services.messages->shown.back().text.split(QStringLiteral("\r\n\r\n")).value(1),
                 QStringLiteral("There were %1 paragraph/sections found.").arg(ids.size()));
        // The kept texts are compared with the boxes and not with the rows given, because fill()
        // has cut off the "OR " and "AND " prefixes.
        for (int row = 0; row < rows.size(); ++row)
            QCOMPARE(main->state().QueryText[row], dialog->txtQuery[row]->text());
    }

    void theCountIsReportedAndTheReaderStandsOnTheFirstRow() {
        std::vector<data::Section> rows;
        // Multiples of 5 up to 30 give six marks and multiples of 7 give four more (7, 14, 21,
        // 28). No number up to 30 is in both groups, so ten sections are marked, the first of them
        // section 5.
        for (int i = 1; i <= 30; ++i)
            rows.push_back(section(i, 3 + i / 4, {}, i % 5 == 0 || i % 7 == 0 ? "a mark here" : "plain"));
        auto main = test::openSearchReader(rows, 4);
        QVERIFY(main);
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        fill(*dialog, {"mark"});
        dialog->cmdQuery[0]->click();

        QCOMPARE(main->cursor().recordCount(), 10);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const test::ShownMessage& shown = m_services.messages->shown.back();
        QCOMPARE(shown.icon, platform::Icon::Information);
        QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        QCOMPARE(shown.text, QStringLiteral("Query Results:\r\n\r\nThere were 10 paragraph/sections found.\r\n\r\n"
                                            "To see a nice list of their headers choose the VIEW menu then the "
                                            "HEADERS INDEX option."));
        QCOMPARE(test::currentId(*main), 5);
        // In the book, section 5 is followed by the plain section 6. Two marks in a row show that
        // the page is built from the query's rows, here 5 and 7.
        QVERIFY(test::pageText(*main).startsWith(QStringLiteral("a mark here\r\n\r\na mark here")));
    }

    void theHeadersCheckBoxShowsTheIndexInsteadOfTheCount() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        main->cursor().moveLast();
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        // "alone" is in sections 2 and 3 and "alpha" in 4, which makes the three entries in the
        // index.
        fill(*dialog, {"alone", "OR alpha"});
        dialog->chkHeader->setChecked(true);
        dialog->cmdQuery[0]->click();

        QVERIFY(m_services.messages->shown.empty());
        auto* index = test::openWindow<search::frmHeaders>(*main);
        QVERIFY(index);
        QCOMPARE(index->windowTitle(), QStringLiteral("Headers from your 'Query' (3 displayed)"));
        QCOMPARE(index->lstAll->count(), 3);
        // Section 2 has no header of its own, so its entry shows the text instead.
        QCOMPARE(index->lstAll->item(0)->text(), QStringLiteral(" Page: 3  love alone..."));
        QCOMPARE(test::currentId(*main), 2);
        index->close();
    }

    void aQueryWithoutRowsBringsTheWholeBookBack() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        main->cursor().moveLast();
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        fill(*dialog, {"nowhere"});
        dialog->cmdQuery[0]->click();

        // The reader tells of the empty query (its notice is the main window's) and shows the whole book.
        QCOMPARE(main->emptyQueries, 1);
        QVERIFY(m_services.messages->shown.empty());
        QVERIFY(!main->state().QueryActive);
        // The cursor is back on the table itself, not on a filtered set that happens to hold all
        // ten rows.
        QVERIFY(main->cursor().isTable());
        QCOMPARE(main->cursor().recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(main->cursor().recordCount(), 10);
        QCOMPARE(test::currentId(*main), 1);
        // The find text is kept although the query found nothing and was dropped.
        QCOMPARE(main->findText, QStringLiteral("nowhere"));
        QVERIFY(test::pageText(*main).startsWith(QStringLiteral("love and fire\r\n\r\nlove alone")));
        QVERIFY(!dialog->isLoaded());
    }

    void withoutRowsTheIndexListsTheWholeBook() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        fill(*dialog, {"nowhere"});
        dialog->chkHeader->setChecked(true);
        dialog->cmdQuery[0]->click();
        auto* index = test::openWindow<search::frmHeaders>(*main);
        QVERIFY(index);
        // The query is already gone when the index opens, so the title is the one for the whole
        // book. All ten entries are listed because the reader is back on the first section.
        QCOMPARE(index->windowTitle(), QStringLiteral("All headers from current page onward (10 displayed)"));
        index->close();
    }

    void rowOneIsRequired() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        // The focus is checked below, and a widget can have the application's focus only in the
        // active window.
        QVERIFY(test::becomesActive(dialog));
        // Rows 2 and 3 would make a working query by themselves, but an empty first row is refused
        // whatever follows it.
        fill(*dialog, {"", "love", "OR fire"});
        dialog->cmdQuery[0]->click();

        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Information);
        QCOMPARE(m_services.messages->shown[0].title, QStringLiteral("The Velmoran"));
        QCOMPARE(m_services.messages->shown[0].text,
                 QStringLiteral("Please enter some text to look for in at least the first text box."));
        // After the refusal the dialog stays open with the focus in row one, and the reader still
        // shows the whole book.
        QVERIFY(dialog->isLoaded());
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::focusWidget(), dialog->txtQuery[0]);
        QVERIFY(!main->state().QueryActive);
        QVERIFY(main->cursor().isTable());
        dialog->close();
    }

    void theTextsAreKeptAndTheConnectorsComeBackAsAnd() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        fill(*dialog, {"love", "OR fire", "", "", "", "", "OR end"});
        // Esc runs no query, yet the texts are stored on the way out.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isLoaded());
        QCOMPARE(main->state().QueryText[0], QStringLiteral("love"));
        QCOMPARE(main->state().QueryText[6], QStringLiteral("end"));
        // The closed dialog is deleted later. Waiting for that makes sure that openQuery() finds
        // the new one and not the old.
        QTRY_VERIFY(!main->widget()->findChild<frmQuery*>());

        dialog = openQuery(main);
        QVERIFY(dialog);
        QCOMPARE(dialog->txtQuery[0]->text(), QStringLiteral("love"));
        QCOMPARE(dialog->txtQuery[1]->text(), QStringLiteral("fire"));
        QCOMPARE(dialog->txtQuery[6]->text(), QStringLiteral("end"));
        // Connectors are not kept: rows 2 and 7 were set to OR before and come back as AND.
        for (QComboBox* connector : dialog->cboAndOr)
            QCOMPARE(connector->currentText(), QStringLiteral("AND"));
        QVERIFY(!dialog->chkHeader->isChecked());

        // Clearing sets the connectors to OR, unlike a fresh dialog, which starts them at AND.
        dialog->cmdQuery[1]->click();
        for (QLineEdit* box : dialog->txtQuery)
            QVERIFY(box->text().isEmpty());
        for (QComboBox* connector : dialog->cboAndOr)
            QCOMPARE(connector->currentText(), QStringLiteral("OR"));
        dialog->cmdQuery[2]->click();
        QVERIFY(!dialog->isLoaded());
        // Closing stores the boxes as they are, so the cleared rows replace the kept "love".
        QCOMPARE(main->state().QueryText[0], QString());
    }

    void enterOnAFocusedButtonPressesThatButton() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        QVERIFY(test::becomesActive(dialog));
        fill(*dialog, {"love", "OR fire"});
        // If Enter were taken as OK here, the query would run and the dialog would close. It stays
        // open with empty rows, so the clear button got the key.
        dialog->cmdQuery[1]->setFocus();
        QTest::keyClick(dialog->cmdQuery[1], Qt::Key_Return);
        QVERIFY(dialog->isLoaded());
        QVERIFY(dialog->txtQuery[0]->text().isEmpty());
        QCOMPARE(dialog->cboAndOr[0]->currentText(), QStringLiteral("OR"));

        fill(*dialog, {"love"});
        dialog->cmdQuery[2]->setFocus();
        QTest::keyClick(dialog->cmdQuery[2], Qt::Key_Return);
        QVERIFY(!dialog->isLoaded());
        QVERIFY(!main->state().QueryActive);
        QVERIFY(main->cursor().isTable());
        QVERIFY(m_services.messages->shown.empty());
        // Leaving by the close button runs nothing but still keeps the text for next time.
        QCOMPARE(main->state().QueryText[0], QStringLiteral("love"));
    }

    // Brought back to the front as the reader left it, centred again: a later OK runs the OR that was set.
    void theDialogComesBackWhenTheReaderLeavesIt() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        QVERIFY(test::becomesActive(dialog));
        fill(*dialog, {"love", "OR fire"});
        dialog->chkHeader->setChecked(true);
        // Moved into the corner first, so that the centring below can be seen.
        dialog->move(0, 0);

        main->widget()->activateWindow();
        const QSize screen = m_services.screen->size;
        // Centred, to the pixel that the twips allow.
        const QPoint centred((screen.width() - dialog->frameGeometry().width()) / 2,
                             (screen.height() - dialog->frameGeometry().height()) / 2);
        // The dialog returns through window activation, which may arrive late, so position and
        // active window are both retried.
        QTRY_VERIFY2((dialog->pos() - centred).manhattanLength() <= 2, qPrintable(QString::number(dialog->x())));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
        QVERIFY(dialog->isLoaded());
        QCOMPARE(dialog->txtQuery[0]->text(), QStringLiteral("love"));
        QCOMPARE(dialog->txtQuery[1]->text(), QStringLiteral("fire"));
        QCOMPARE(dialog->cboAndOr[0]->currentText(), QStringLiteral("OR"));
        // Starts at 1 because connector 0 is the one that was set to OR.
        for (std::size_t k = 1; k < dialog->cboAndOr.size(); ++k)
            QCOMPARE(dialog->cboAndOr[k]->currentText(), QStringLiteral("AND"));
        QVERIFY(dialog->chkHeader->isChecked());
        QCOMPARE(main->state().QueryText[1], QStringLiteral("fire"));

        // With the box checked, OK would open the index instead of giving the count message read
        // below.
        dialog->chkHeader->setChecked(false);
        dialog->cmdQuery[0]->click();
        QVERIFY(!dialog->isLoaded());
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QVERIFY2(m_services.messages->shown[0].text.contains(QStringLiteral("There were 3 paragraph/sections found.")),
                 qPrintable(m_services.messages->shown[0].text));
        // love OR fire gives sections 1, 2 and 3. Had the connector fallen back to AND, section 1
        // alone would be left.
        QCOMPARE(main->cursor().recordCount(), 3);
    }

    void aRowBoxSelectsItsTextWhenEntered() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        // Set before the dialog opens, since the boxes are filled from the kept texts at opening.
        // Index 2 is the third row.
        main->state().QueryText[2] = QStringLiteral("kept text");
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        QVERIFY(test::becomesActive(dialog));
        dialog->txtQuery[2]->setFocus();
        QCOMPARE(dialog->txtQuery[2]->selectedText(), QStringLiteral("kept text"));
        QCOMPARE(dialog->txtQuery[2]->selectionStart(), 0);

        // The tab order runs row by row, each connector before its text.
        dialog->txtQuery[0]->setFocus();
        std::vector<QWidget*> order{dialog->cboAndOr[0], dialog->txtQuery[1], dialog->cboAndOr[1]};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        dialog->close();
    }

    void unQueryReturnsToTheFirstPageOfTheBook() {
        auto main = test::openSearchReader(queryBook(), 2);
        QVERIFY(main);
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        fill(*dialog, {"alone"});
        dialog->cmdQuery[0]->click();
        QVERIFY(main->state().QueryActive);
        // Moves to section 3, the second row of the query, so the return to section 1 is not just
        // the reader staying where it was.
        main->cursor().moveNext();
        QCOMPARE(test::currentId(*main), 3);

        main.queryBar->cmdQuery[1]->click();
        QVERIFY(!main->state().QueryActive);
        QVERIFY(main->cursor().isTable());
        QCOMPARE(main->cursor().recordCount(), 10);
        QCOMPARE(test::currentId(*main), 1);
        // Ending the query drops its rows but not the find text that it set.
        QCOMPARE(main->findText, QStringLiteral("alone"));
    }

    void aNewQuerySearchesTheWholeBookAndTheFindKeepsToTheQuery() {
        auto main = test::openSearchReader(queryBook(), 1);
        QVERIFY(main);
        frmQuery* dialog = openQuery(main);
        QVERIFY(dialog);
        fill(*dialog, {"alone"});
        dialog->cmdQuery[0]->click();
        QCOMPARE(test::cursorIds(*main), (std::vector<qint64>{2, 3}));

        // The find bar walks the query's rows only.
        main.findBar->optFind[1]->setChecked(true);
        main.findBar->txtFind->setText(QStringLiteral("a"));
        main.findBar->cmdFind[3]->click();
        QCOMPARE(test::currentId(*main), 3);

        dialog = openQuery(main);
        QVERIFY(dialog);
        fill(*dialog, {"beta"});
        dialog->cmdQuery[0]->click();
        // Sections 5 and 6 are outside the first query's rows 2 and 3. A search within those rows
        // would have found nothing.
        QCOMPARE(test::cursorIds(*main), (std::vector<qint64>{5, 6}));
    }
};

VELMO_TEST(QueryTest)
#include "tst_query.moc"
