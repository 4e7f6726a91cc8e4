// SPDX-License-Identifier: GPL-3.0-or-later
#include "WizardFixture.h"
#include "platform/TextBox.h"
#include "support/TestRegistry.h"

#include <QScrollBar>

using namespace velmo;
using platform::Icon;

namespace {

// Covers the selection window that follows a search in the wizard: what its list shows, where it
// stands, and what Ok and Cancel leave behind. The list is built when the window loads, with
// ListIDs holding the section id for the same row. Ok turns the ticked rows into blocks in
// FeastText, behind an empty placeholder at index 0; Cancel, or Ok with nothing ticked, leaves the
// placeholder alone. A single chosen writing therefore gives a size of 2.
const QString kAssembly = QStringLiteral("Assembly of Velmo");

// Section 2 does not match "light", section 3 has a null roman, and section 4 has blanks around a
// body longer than 70 characters, so one search meets the special cases of both the list and the
// blocks.
std::vector<data::Section> lightBook() {
    data::Section noRoman = test::section(3, 7, "", "Light without a number.");
    noRoman.roman.reset();
    return {test::section(1, 3, "I", "The light of the morning.\r\nAnd so on."),
            test::section(2, 5, " II ", "No match here."), noRoman,
            test::section(4, 9, "IV",
                          "  A light that shines for every soul that turns to it, and more "
                          "words to pass seventy characters.  ")};
}

} // namespace

class FeastSelectTest final : public QObject {
    Q_OBJECT

private slots:
    void listsOneLinePerSection() {
        test::WizardFixture f(lightBook(), kAssembly);
        f.open();
        f.searchFor(QStringLiteral("light"));
        auto* s = f.selection();
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), QStringLiteral("Select those Writtings for your Feast"));
        QCOMPARE(s->famFeast->title(), QStringLiteral("Click on those Writings you would like."));
        QCOMPARE(s->lstFeast->selectionMode(), QAbstractItemView::MultiSelection);
        QCOMPARE(s->cmdFeastSelect[1]->text(), QStringLiteral("&Ok"));
        QCOMPARE(s->cmdFeastSelect[0]->text(), QStringLiteral("&Cancel"));
        QStringList lines;
        for (int k = 0; k < s->lstFeast->count(); ++k)
            lines << s->lstFeast->item(k)->text();
        // The list shows a tidied copy of the body: the third row has lost its leading blanks and
        // stops after 70 characters, at "words to".
        QCOMPARE(lines, (QStringList{
                            "Page: 3    The light of the morning. And so on....", // a line end shown as a blank
                            "Page: 7    Light without a number....",
                            "Page: 9    A light that shines for every soul that turns to it, and more words to...",
                        }));
        // Row 1 maps to id 3, not 2, because section 2 was not found. The row number alone does
        // not give the section.
        QCOMPARE(s->ListIDs, (std::vector<std::optional<qint64>>{1, 3, 4}));
    }

    // The selection window stands beside or below the wizard, on the screen, so that the reader sees both.
    void standsWhereTheWizardStaysInView_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280 x 1024") << QSize(1280, 1024);
        QTest::newRow("a laptop's 1366 x 768") << QSize(1366, 768);
        QTest::newRow("1024 x 768") << QSize(1024, 768);
    }
    void standsWhereTheWizardStaysInView() {
        QFETCH(QSize, screen);
        test::WizardFixture f(lightBook(), kAssembly);
        f.services.screen->size = screen;
        feast::frmFeast* wizard = f.open();
        f.searchFor(QStringLiteral("light"));
        auto* s = f.selection();
        QVERIFY(s);
        // The final frame is known once the window system has shown the window, and the checks
        // below include title bar and borders.
        QVERIFY(QTest::qWaitForWindowExposed(s));
        const QRect onScreen(QPoint(0, 0), screen);
        QVERIFY(!s->frameGeometry().intersects(wizard->frameGeometry()));
        QVERIFY(onScreen.contains(s->frameGeometry()));
        QVERIFY(onScreen.contains(wizard->frameGeometry()));
    }

    // A line of ordinary text, page number and "..." included, is read whole without scrolling sideways.
    void aLineOfSeventyCharactersShowsWhole() {
        // The 70th character is the last letter of "gospel", so the line is cut at full length and
        // still holds the search word.
        const QString body = QStringLiteral("And he said unto them, Go ye into all the world, and preach the gospel "
                                            "to every creature.");
        test::WizardFixture f({test::section(1, 1234, "I", body)}, kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.searchFor(QStringLiteral("gospel"));
        auto* s = f.selection();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QListWidget* list = s->lstFeast;
        const QString line = list->item(0)->text();
        // 87 characters: "Page: " is 6, "1234" 4, the gap 4, the body 70 and the dots 3.
        QCOMPARE(line.size(), qsizetype(6 + 4 + 4 + 70 + 3));
        QVERIFY2(list->fontMetrics().horizontalAdvance(line) + 8 <= list->viewport()->width(), qPrintable(line));
        QVERIFY(!list->horizontalScrollBar()->isVisible());
    }

    void fiveHundredLinesAtMost_data() {
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("caption");
        QTest::newRow("499") << 499 << 499 << "Select those Writtings for your Feast";
        QTest::newRow("500, nothing left out, yet the caption says so")
            << 500 << 500 << "Only 500 headers can be shown";
        QTest::newRow("501") << 501 << 500 << "Only 500 headers can be shown";
    }

    void fiveHundredLinesAtMost() {
        QFETCH(int, matches);
        QFETCH(int, lines);
        QFETCH(QString, caption);
        test::WizardFixture f(test::numberedBook(matches, QStringLiteral("Section %1 of unity.")), kAssembly);
        f.open();
        f.searchFor(QStringLiteral("unity"));
        auto* s = f.selection();
        QVERIFY(s);
        QCOMPARE(s->lstFeast->count(), lines);
        QCOMPARE(s->windowTitle(), caption);
        // The book has section n on page n + 2, so 500 lines end with page 502 and section 500.
        // With 501 matches it is the last one that is dropped.
        QCOMPARE(s->lstFeast->item(lines - 1)->text(),
                 QStringLiteral("Page: %1    Section %2 of unity....").arg(lines + 2).arg(lines));
    }

    void blocksInListOrder() {
        test::WizardFixture f(lightBook(), kAssembly);
        auto* w = f.open();
        f.searchFor(QStringLiteral("light"));
        w->cmbFeastname->setCurrentIndex(1); // changed while the selection window is open
        f.tickAndOk({2, 0, 1});
        QTRY_VERIFY(!f.selection());
        // Glory was picked after the search, so the heading is made from the choice at the moment
        // of Ok.
        const QString head = kAssembly + QStringLiteral("  -  The Feast of Glory (April 9)\r\n\r\n");
        // Unlike the list, the blocks keep the body as stored: the line end stays, and "IV" is
        // followed by four blanks, two as separator and two from the body.
        QCOMPARE(f.main->state().FeastText,
                 (QStringList{QString(), head + "I  The light of the morning.\r\nAnd so on.\r\n\r\nThe Velmoran p.3",
                              head + "  Light without a number.\r\n\r\nThe Velmoran p.7",
                              head + "IV    A light that shines for every soul that turns to it, and more words to "
                                     "pass seventy characters.  \r\n\r\nThe Velmoran p.9"}));
    }

    void aLineTickedTwiceIsUnticked() {
        test::WizardFixture f(lightBook(), kAssembly);
        f.open();
        f.searchFor(QStringLiteral("light"));
        // A second click on row 0 takes its tick away again, which leaves row 1 as the one
        // writing.
        f.tickAndOk({0, 1, 0});
        QCOMPARE(f.main->state().FeastText.size(), 2);
        QVERIFY(f.main->state().FeastText[1].contains(QStringLiteral("without a number")));
    }

    void theKeyboardTicksAndPressesOk() {
        test::WizardFixture f(lightBook(), kAssembly);
        f.open();
        f.searchFor(QStringLiteral("light"));
        auto* s = f.selection();
        // Key presses and focusWidget() depend on an active window, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(QApplication::focusWidget(), s->lstFeast);
        // Down moves from row 0 to row 1 without ticking, since the list is in multi-selection
        // mode. Space sets the tick and Return acts as Ok.
        QTest::keyClick(s->lstFeast, Qt::Key_Down);
        QTest::keyClick(s->lstFeast, Qt::Key_Space);
        QTest::keyClick(s->lstFeast, Qt::Key_Return);
        QTRY_VERIFY(!f.selection());
        QCOMPARE(f.main->state().FeastText.size(), 2);
        QVERIFY(f.main->state().FeastText[1].contains(QStringLiteral("without a number")));
    }

    void okWithNothingTickedRefusesAndEmptiesTheWritings() {
        test::WizardFixture f(lightBook(), kAssembly);
        f.open()->cmbNumber->setCurrentIndex(0);
        f.main->state().FeastText = QStringList{QString(), QStringLiteral("gathered before")};
        f.searchFor(QStringLiteral("light"));
        f.tickAndOk({});
        QCOMPARE(f.services.messages->shown.size(), size_t(1));
        QCOMPARE(f.services.messages->shown[0].icon, Icon::Information);
        QCOMPARE(f.services.messages->shown[0].text, QStringLiteral("Please select at least one item please."));
        // The refusal keeps the window open for another try, but the earlier writings are gone by
        // then, so output at this point is empty.
        QVERIFY(f.selection());
        QCOMPARE(f.main->state().FeastText, QStringList{QString()});
        // Print then prints nothing.
        f.services.dialogs->printAnswers.push_back(1);
        f.wizard()->showOutputPanel();
        f.wizard()->cmdOutput[0]->click();
        QVERIFY(f.services.printer->jobs.empty());
    }

    void cancelEmptiesTheWritings() {
        test::WizardFixture f(lightBook(), kAssembly);
        f.open();
        f.main->state().FeastText = QStringList{QString(), QStringLiteral("gathered before")};
        f.searchFor(QStringLiteral("light"));
        QCOMPARE(f.counter(), QStringLiteral("5 of 5"));
        auto* s = f.selection();
        QVERIFY(QTest::qWaitForWindowActive(s));
        // Escape in the list has the effect of the Cancel button and closes this window alone.
        QTest::keyClick(s->lstFeast, Qt::Key_Escape);
        QTRY_VERIFY(!f.selection());
        QCOMPARE(f.main->state().FeastText, QStringList{QString()});
        QVERIFY(f.wizard());
    }

    // The selection window was built from an earlier search; a section the new
    // search no longer holds is left out of the writings.
    void aTickedSectionGoneFromTheSearchIsSkipped() {
        test::WizardFixture f(lightBook(), kAssembly);
        auto* w = f.open();
        f.searchFor(QStringLiteral("light"));
        auto* s = f.selection();
        QVERIFY(s);
        // The new word matches section 1 alone, while the open window still lists sections 1, 3
        // and 4.
        w->txtConcept->setText(QStringLiteral("morning"));
        f.next();
        QCOMPARE(f.selection(), s);
        QCOMPARE(s->lstFeast->count(), 3); // the list is built only when the window loads
        // Drops whatever the searches reported, so the check after Ok sees messages from Ok alone.
        f.services.messages->shown.clear();
        // Ids 3 and 4 are no longer in the search result and are passed over without a message, so
        // one block remains beside the placeholder.
        f.tickAndOk({0, 1, 2});
        QVERIFY(f.services.messages->shown.empty());
        QCOMPARE(f.main->state().FeastText.size(), 2);
        QVERIFY(f.main->state().FeastText[1].contains(QStringLiteral("The light of the morning.")));
    }
};

VELMO_TEST(FeastSelectTest)
#include "tst_select.moc"
