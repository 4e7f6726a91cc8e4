// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/MainLayout.h"
#include "reader/PageText.h"
#include "support/TestRegistry.h"

#include <QtTest>

using namespace velmo::reader;

// The page text and caption rules on plain values, without a window.
class PageTextTest final : public QObject {
    Q_OBJECT

private slots:
    // The two line ends follow an empty body too, and nothing is trimmed. The second call adds
    // only its four characters, and the third body keeps its blanks and its own line end before
    // the added ones.
    void everyBodyIsFollowedByTwoLineEnds() {
        QString page;
        appendSection(page, QStringLiteral("In the beginning."));
        appendSection(page, QString());
        appendSection(page, QStringLiteral(" kept as stored \r\n"));
        QCOMPARE(page, QStringLiteral("In the beginning.\r\n\r\n\r\n\r\n kept as stored \r\n\r\n\r\n"));
    }

    // The limit itself still fits: a page of exactly kPageLimit characters comes back unchanged,
    // without a warning.
    void aPageOfTheLimitIsShownWhole() {
        const QString page(kPageLimit, QLatin1Char('x'));
        QCOMPARE(fitPage(page), page);
    }

    void oneCharacterMoreBringsTheCutAndTheWarning() {
        const QString page = QString(kPageLimit, QLatin1Char('x')) + QLatin1Char('y');
        const QString shown = fitPage(page);
        // What follows the kept text is two line ends of two characters each, seventeen dashes,
        // one more line end and the warning. The added part is not counted against the limit, so
        // the result is longer than kPageLimit.
        QCOMPARE(shown.size(), kPageLimit + 2 + 2 + 17 + 2 + kTruncationWarning.size());
        QCOMPARE(shown.left(kPageLimit), page.left(kPageLimit));
        // The wording is spelled out here because the size check above takes its length from
        // kTruncationWarning and would follow a change to that constant.
        QCOMPARE(shown.mid(kPageLimit),
                 QStringLiteral("\r\n\r\n-----------------\r\nWARNING: You requested more than 32,000 characters, "
                                "which is more than can be displayed. This output has been truncated to 31500 "
                                "characters."));
    }

    // A number that is not negative gets a blank where the minus would stand, and zero counts as
    // such a number.
    void numbersAreWrittenWithTheirSignPlace() {
        QCOMPARE(numberText(12), QStringLiteral(" 12"));
        QCOMPARE(numberText(0), QStringLiteral(" 0"));
        QCOMPARE(numberText(-3), QStringLiteral("-3"));
    }

    // An empty label drops the whole " - Section: " part but leaves the two blanks before the
    // page. Equal pages give "p." with one number, different pages "pp." with both.
    void caption_data() {
        QTest::addColumn<QString>("roman");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("query");
        QTest::addColumn<QString>("caption");
        QTest::newRow("two pages") << "XII"
                                   << "27"
                                   << "28" << false << "The Velmoran - Section: XII  pp.27-28";
        QTest::newRow("one page") << "XII"
                                  << "27"
                                  << "27" << false << "The Velmoran - Section: XII  p.27";
        QTest::newRow("no label") << ""
                                  << "3"
                                  << "3" << false << "The Velmoran  p.3";
        QTest::newRow("no label, two pages") << ""
                                             << "3"
                                             << "4" << false << "The Velmoran  pp.3-4";
        // During a query the second page is ignored: 5 and 9 give "p.5".
        QTest::newRow("query spans pages") << "IV"
                                           << "5"
                                           << "9" << true << "The Velmoran - Section: IV  p.5";
        QTest::newRow("part heading") << "Part Two"
                                      << "120"
                                      << "121" << false << "The Velmoran - Section: Part Two  pp.120-121";
    }

    void caption() {
        QFETCH(QString, roman);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, query);
        QFETCH(QString, caption);
        QCOMPARE(pageCaption(roman, from, to, query), caption);
    }

    // The start is a zero-based offset into the page, and -1 means that nothing is to be selected.
    void highlight_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("start");
        QTest::newRow("case ignored") << "the word is near"
                                      << "Word" << 4;
        QTest::newRow("first occurrence") << "word and word"
                                          << "word" << 0;
        // Blanks in the search text count. The "word" at offset 2 is followed by a comma, so the
        // first match for " word " begins at the blank at offset 9.
        QTest::newRow("whole word blanks") << "a word, a word here"
                                           << " word " << 9;
        // The letter does occur, at offset 0, but a search text of one character is not
        // highlighted.
        QTest::newRow("one character") << "abc"
                                       << "a" << -1;
        QTest::newRow("empty") << "abc"
                               << "" << -1;
        QTest::newRow("absent") << "abc"
                                << "xyz" << -1;
        QTest::newRow("pattern characters") << "colour"
                                            << "col?ur" << -1;
    }

    void highlight() {
        QFETCH(QString, page);
        QFETCH(QString, find);
        QFETCH(int, start);
        QCOMPARE(int(highlightStart(page, find)), start);
    }
};

// The twips layout of the main window, as MainFormResize computes it.
class MainLayoutTest final : public QObject {
    Q_OBJECT

private slots:
    // The lower frames begin at 10000 - 1095 - 50 = 8855, and famHidden ends 50 twips above them,
    // at 8805.
    void withTheNotePanel() {
        MainLayout l;
        layOutMainForm(l, 15000, 10000, true, 700);
        for (const TwipsRect& frame : {l.famTextToLookFor, l.famMove, l.famQuery, l.famGoTo})
            QCOMPARE(frame.top, 8855.0);
        QCOMPARE(l.famTextToLookFor, (TwipsRect{0, 8855, 3690, 1095}));
        QCOMPARE(l.famMove, (TwipsRect{3750, 8855, 3045, 1095}));
        QCOMPARE(l.famQuery, (TwipsRect{6900, 8855, 1110, 1095}));
        QCOMPARE(l.famGoTo, (TwipsRect{8100, 8855, 1215, 1095}));
        QCOMPARE(l.famHidden, (TwipsRect{0, 0, 15000, 8805}));
        QCOMPARE(l.txtMain, (TwipsRect{50, 150, 14900, 8805 - 225 - 700 - 195}));
        // The text box ends at 150 + 7685 = 7835. The bar fills the 195 twips from there to 8030,
        // where the note begins, so the three neither overlap nor leave a gap.
        QCOMPARE(l.txtNote, (TwipsRect{50, 150 + 7685 + 195, 14900, 700}));
        QCOMPARE(l.cmdBar, (TwipsRect{50, 8030 - 195, 14900, 195}));
    }

    void withoutTheNotePanel() {
        MainLayout l;
        layOutMainForm(l, 15000, 10000, false, 700);
        // Without the panel the text box gains the note's 700 and the bar's 195 twips. The note is
        // moved out of view but keeps its height.
        QCOMPARE(l.txtMain, (TwipsRect{50, 150, 14900, 8805 - 225}));
        QCOMPARE(l.txtNote.left, kOutOfView);
        QCOMPARE(l.cmdBar.left, kOutOfView);
        QCOMPARE(l.txtNote.height, 700.0);
    }

    void hidingAndShowingAgainGivesTheSameLayout() {
        MainLayout shown;
        layOutMainForm(shown, 15000, 10000, true, 1200);
        // The copy is laid out twice more, so a value left behind by the hidden layout would show
        // up as a difference.
        MainLayout toggled = shown;
        layOutMainForm(toggled, 15000, 10000, false, 1200);
        layOutMainForm(toggled, 15000, 10000, true, 1200);
        QCOMPARE(toggled, shown);
    }

    void aSizeThatCannotBeGivenIsSkipped() {
        // 1000 twips high leaves no room for the frame: it keeps its height and the rest goes on.
        MainLayout l;
        // The frames' top becomes 1000 - 1095 - 50 = -145, so famHidden keeps the 1680 it started
        // with. The text box is then reckoned from that kept height: 1680 - 225 - 700 - 195 = 560.
        layOutMainForm(l, 1000, 1000, true, 700);
        QCOMPARE(l.famHidden.height, 1680.0);
        QCOMPARE(l.famHidden.width, 1000.0);
        QCOMPARE(l.txtMain.height, 1680.0 - 225 - 700 - 195);
        QCOMPARE(l.famTextToLookFor.top, 1000.0 - 1095 - 50);
    }
};

VELMO_TEST(PageTextTest)
VELMO_TEST(MainLayoutTest)
#include "tst_pagetext.moc"
