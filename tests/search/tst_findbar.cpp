// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchFixture.h"
#include "search/SearchActions.h"
#include "support/TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace velmo;
using test::section;

namespace {
// Checks the find bar by working its own controls over a reader on a small book, then reading back
// where the reader stands, what the page has selected and which messages were shown. The tests
// search mainly through find(), whose four buttons look onward (0), back (1), for the first match
// (2) and for the last (3). In them main.x reaches the bars and main->x the reader itself. Offsets
// count into the page text, where two sections are joined by CR LF CR LF, four characters. A
// search that finds nothing must show kNoMore and leave the reader in place.
const QString kNoMore = QStringLiteral("There were no more paragraphs found containing your search text.");
} // namespace

class FindBarTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;

    // Sets the option, then the text, then clicks. optFind[0] is whole word and optFind[1] any
    // part. The search is over when click() returns, so callers check its result at once without
    // waiting.
    void find(test::SearchReader& main, const QString& text, int button, bool wholeWord = false) {
        main.findBar->optFind[wholeWord ? 0 : 1]->setChecked(true);
        main.findBar->txtFind->setText(text);
        main.findBar->cmdFind[button]->click();
    }
    // Comparing the whole list, not just its last entry, also catches a message shown twice.
    QStringList texts() const {
        QStringList all;
        for (const test::ShownMessage& m : m_services.messages->shown)
            all.append(m.text);
        return all;
    }
    // Gives an empty string when nothing was shown, because back() on an empty vector is
    // undefined; a comparison with kNoMore then simply fails.
    QString lastMessage() const {
        return m_services.messages->shown.empty() ? QString() : m_services.messages->shown.back().text;
    }

private slots:
    // QtTest runs this before each test function and each data row, so messages recorded by one
    // are not counted in the next.
    void init() { m_services = test::installRecordingServices(); }

    // Only section 5 has a blank on both sides of the word. Sections 1 and 2 have it at an end of
    // the text, 3 and 4 have punctuation beside it, and in 6 it runs on into other letters.
    void wholeWordNeedsABlankOnEachSide() {
        auto main =
            test::openSearchReader({section(1, 3, {}, "love at the start"), section(2, 3, {}, "at the end love"),
                                    section(3, 3, {}, "love, a comma"), section(4, 3, {}, "a (love) here"),
                                    section(5, 4, {}, "truly love you"), section(6, 4, {}, "lovely")},
                                   1);
        QVERIFY(main);
        find(main, QStringLiteral("  love "), 2, true);
        // The box is rewritten to the word with exactly one blank on each side, whatever was typed
        // around it.
        QCOMPARE(main.findBar->txtFind->text(), QStringLiteral(" love "));
        QCOMPARE(test::currentId(*main), 5);
        // The match begins at the blank, not at the word: "truly" fills offsets 0 to 4, so the
        // blank is at 5.
        QCOMPARE(platform::textbox::selStart(main->page()), 5);
        QCOMPARE(platform::textbox::selText(main->page()), QStringLiteral(" love "));

        // The rewritten text goes back in and must not gather more blanks. Last gives section 5
        // again, as the only match, and the search back from there has nothing left to find.
        find(main, main.findBar->txtFind->text(), 3, true);
        QCOMPARE(test::currentId(*main), 5);
        find(main, main.findBar->txtFind->text(), 1, true);
        QCOMPARE(test::currentId(*main), 5);
        QCOMPARE(lastMessage(), kNoMore);
        QCOMPARE(main.findBar->txtFind->text(), QStringLiteral(" love "));
    }

    void caseIsIgnoredInFindAndHighlight() {
        auto main = test::openSearchReader({section(1, 3, {}, "nothing here"), section(2, 3, {}, "nor here"),
                                            section(3, 4, {}, "first line\r\nthen Love comes")},
                                           2);
        QVERIFY(main);
        find(main, QStringLiteral("LOVE"), 2);
        // The page starts at the section found, so the offset counts from "first line": 10
        // characters, 2 for the line end and 5 for "then " make 17.
        QCOMPARE(test::currentId(*main), 3);
        // Offsets count both characters of the line end.
        QCOMPARE(platform::textbox::selStart(main->page()), 17);
        QCOMPARE(platform::textbox::selText(main->page()), QStringLiteral("Love"));
    }

    void nextStaysOnThePageWhileTheTextIsThere() {
        auto main = test::openSearchReader({section(1, 3, {}, "one love"), section(2, 3, {}, "two love"),
                                            section(3, 4, {}, "three"), section(4, 4, {}, "four love")},
                                           2);
        QVERIFY(main);
        find(main, QStringLiteral("love"), 2);
        QCOMPARE(test::currentId(*main), 1);
        QCOMPARE(platform::textbox::selStart(main->page()), 4);

        struct Step {
            qint64 id;
            int selStart;
        };
        // "one love" CR LF CR LF "two love": the second occurrence is on the same page.
        const std::vector<Step> walk{{1, 16}, {2, 4}, {4, 5}};
        // From offset 4 the next match on the page is at 8 + 4 + 4 = 16, so section 1 stays on
        // top. With nothing after 16, the search goes on from the section after 1 and puts section
        // 2 on top, where the same "two love" is now at 4. Section 3 has no match, so section 4
        // follows, at 5.
        for (const Step& step : walk) {
            main.findBar->cmdFind[0]->click();
            QCOMPARE(test::currentId(*main), step.id);
            QCOMPARE(platform::textbox::selStart(main->page()), step.selStart);
            QCOMPARE(platform::textbox::selText(main->page()), QStringLiteral("love"));
        }
        QVERIFY(m_services.messages->shown.empty());
        main.findBar->cmdFind[0]->click();
        QCOMPARE(test::currentId(*main), 4);
        QCOMPARE(lastMessage(), kNoMore);
    }

    void firstAndLastDoNotDependOnTheCurrentSection() {
        auto main = test::openSearchReader({section(1, 3, {}, "a word"), section(2, 3, {}, "none"),
                                            section(3, 4, {}, "word again"), section(4, 4, {}, "none"),
                                            section(5, 5, {}, "last word"), section(6, 5, {}, "none")},
                                           1);
        QVERIFY(main);
        // Starts on the first match, on the middle one and after the last one.
        for (int start : {1, 3, 6}) {
            main->cursor().moveFirst();
            for (int i = 1; i < start; ++i)
                main->cursor().moveNext();
            find(main, QStringLiteral("word"), 2);
            QCOMPARE(test::currentId(*main), 1);
            // Counts on the search for the first match having left the reader on section 1; the
            // same number of steps then leads back to the start.
            for (int i = 1; i < start; ++i)
                main->cursor().moveNext();
            find(main, QStringLiteral("word"), 3);
            QCOMPARE(test::currentId(*main), 5);
        }
        QVERIFY(m_services.messages->shown.empty());
    }

    void nothingFoundLeavesTheReaderWhereItWas() {
        auto main = test::openSearchReader({section(1, 3, {}, "alpha"), section(2, 3, {}, "beta"),
                                            section(3, 4, {}, "gamma"), section(4, 4, {}, "delta")},
                                           1);
        QVERIFY(main);
        main->cursor().moveNext();
        const QString page = test::pageText(*main);
        for (int button = 0; button < 4; ++button) {
            m_services.messages->shown.clear();
            find(main, QStringLiteral("omega"), button);
            QCOMPARE(test::currentId(*main), 2);
            QCOMPARE(test::pageText(*main), page);
            // The failed find reaches the reader (whose own notice is the main window's); the bar adds its own.
            QCOMPARE(main->failedFinds, button + 1);
            QCOMPARE(texts(), QStringList{kNoMore});
            QCOMPARE(m_services.messages->shown.back().icon, platform::Icon::Information);
            QCOMPARE(m_services.messages->shown.back().title, QStringLiteral("The Velmoran"));
        }
        // No wrap-around at either end.
        find(main, QStringLiteral("alpha"), 0);
        QCOMPARE(test::currentId(*main), 2);
        QCOMPARE(lastMessage(), kNoMore);
        // "delta" is in section 4, and looking back from section 2 reaches only section 1.
        find(main, QStringLiteral("delta"), 1);
        QCOMPARE(test::currentId(*main), 2);
        QCOMPARE(lastMessage(), kNoMore);
    }

    void wildcardsKeepTheirMeaningAndQuotesDoNoHarm_data() {
        QTest::addColumn<QString>("text");
        // An ID of -1 stands for a text that must not be found.
        QTest::addColumn<qint64>("found");
        QTest::addColumn<QString>("selected");
        QTest::newRow("question mark") << "l?ve" << qint64(2) << "live";
        QTest::newRow("hash") << "page #" << qint64(3) << "page 7";
        QTest::newRow("a quote") << "it's" << qint64(4) << "it's";
        // If the quote ended the literal, the rest would read as a condition true of every row,
        // and section 1 would match.
        QTest::newRow("a quote ending a literal") << "x' OR '1'='1" << qint64(-1) << "";
        // In brackets the star is an ordinary character, so only section 5, which has one,
        // matches.
        QTest::newRow("brackets") << "[*]" << qint64(5) << "*";
    }
    void wildcardsKeepTheirMeaningAndQuotesDoNoHarm() {
        QFETCH(QString, text);
        QFETCH(qint64, found);
        QFETCH(QString, selected);
        auto main = test::openSearchReader({section(1, 3, {}, "nothing"), section(2, 3, {}, "we live"),
                                            section(3, 4, {}, "see page 7"), section(4, 4, {}, "it's here"),
                                            section(5, 5, {}, "a star *")},
                                           1);
        QVERIFY(main);
        find(main, text, 2);
        if (found < 0) {
            QCOMPARE(test::currentId(*main), 1);
            // The position alone proves little here, since the reader starts on section 1; the
            // message shows that nothing matched.
            QCOMPARE(lastMessage(), kNoMore);
            return;
        }
        QCOMPARE(test::currentId(*main), found);
        QCOMPARE(platform::textbox::selText(main->page()), selected);
    }

    void anOccurrenceAtTheFirstCharacterIsHighlighted() {
        auto main = test::openSearchReader({section(1, 3, {}, "none"), section(2, 3, {}, "Word first")}, 1);
        QVERIFY(main);
        find(main, QStringLiteral("word"), 0);
        QCOMPARE(test::currentId(*main), 2);
        QCOMPARE(platform::textbox::selStart(main->page()), 0);
        // An offset of 0 is also what a page with no selection can give, so the length is what
        // proves the highlight.
        QCOMPARE(platform::textbox::selLength(main->page()), 4);
    }

    void anEmptyTextIsRefused_data() {
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("box");
        QTest::newRow("any part") << false << "";
        // Whole word puts its two blanks around nothing, so the box is not empty, yet the search
        // must still be refused.
        QTest::newRow("whole word") << true << "  ";
    }
    void anEmptyTextIsRefused() {
        QFETCH(bool, wholeWord);
        QFETCH(QString, box);
        auto main = test::openSearchReader({section(1, 3, {}, "a b"), section(2, 3, {}, "c d")}, 1);
        QVERIFY(main);
        // Standing on section 2 lets a wrongly run search for the first match show up as a move to
        // section 1.
        main->cursor().moveNext();
        for (int button = 0; button < 4; ++button) {
            m_services.messages->shown.clear();
            find(main, QStringLiteral("    "), button, wholeWord);
            QCOMPARE(main.findBar->txtFind->text(), box);
            QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
            QCOMPARE(lastMessage(), QStringLiteral("Please enter some text to first look for."));
            QCOMPARE(test::currentId(*main), 2);
        }
    }

    void searchCurrentTxtBoxLooksFurtherOnThePage() {
        auto main = test::openSearchReader({section(1, 3, {}, "abc abc"), section(2, 3, {}, "abc")}, 2);
        QVERIFY(main);
        // At the very beginning nothing is looked for.
        platform::textbox::select(main->page(), 0, 3);
        QVERIFY(!search::SearchCurrentTxtBox(*main, QStringLiteral("ABC")));
        platform::textbox::select(main->page(), 4, 3);
        QVERIFY(search::SearchCurrentTxtBox(*main, QStringLiteral("ABC")));
        // The page reads "abc abc", CR LF CR LF, "abc". Looking on from the second occurrence, at
        // 4, the next one is at 7 + 4 = 11.
        QCOMPARE(platform::textbox::selStart(main->page()), 11);
        QCOMPARE(platform::textbox::selLength(main->page()), 3);
        // With no further occurrence the call returns false and the selection stays where it was.
        QVERIFY(!search::SearchCurrentTxtBox(*main, QStringLiteral("ABC")));
        QCOMPARE(platform::textbox::selStart(main->page()), 11);
    }
};

VELMO_TEST(FindBarTest)
#include "tst_findbar.moc"
