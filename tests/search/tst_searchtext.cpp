// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchText.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QtTest>

#include <vector>

using namespace velmo;
using search::QueryForm;

// Checks how typed search text becomes find-box text, a hit on a page and a row filter, and how
// the result texts are worded. For most tests a _data slot fills a table, and Qt Test runs the
// slot of the same name once per row, fetching the columns by name. The query cases build a
// QueryForm with form(), turn it into a criterion and try it on sections made from bodies().
// Expected lists hold positions in bodies(), so reordering those texts breaks them. The metatype
// declarations let the form and the int vector be table columns.
Q_DECLARE_METATYPE(QueryForm)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {
constexpr auto And = data::Connector::And;
constexpr auto Or = data::Connector::Or;

// The bodies a query is tried on; a case names the indexes it must select.
const std::vector<QString>& bodies() {
    // A text added here must be weighed against each query case: "*" expects all ten indexes, and
    // a new body with an "e" and "word" in it would join the result of "row 7 with AND".
    static const std::vector<QString> b{
        QStringLiteral("love and fire"), // 0
        QStringLiteral("love alone"),    // 1
        QStringLiteral("fire alone"),    // 2
        QStringLiteral("alpha"),         // 3 a
        QStringLiteral("beta gamma"),    // 4 b and c
        QStringLiteral("beta"),          // 5 b only
        QStringLiteral("it's written"),  // 6 a quote
        QStringLiteral("two  blanks"),   // 7 a run of two blanks
        QStringLiteral("a star * here"), // 8
        QStringLiteral("Seventh WORD"),  // 9
    };
    return b;
}

// Fills the form by position: connectors[i] stands between texts[i] and texts[i + 1]. Rows and
// connectors not given keep the defaults of QueryForm. Sizes are not checked, so pass no more
// texts or connectors than the form has places.
QueryForm form(std::vector<QString> texts, std::vector<data::Connector> connectors = {}) {
    QueryForm f;
    for (std::size_t i = 0; i < texts.size(); ++i)
        f.texts[i] = texts[i];
    for (std::size_t i = 0; i < connectors.size(); ++i)
        f.connectors[i] = connectors[i];
    return f;
}
} // namespace

class SearchTextTest final : public QObject {
    Q_OBJECT

private slots:
    void findBoxTextIsTrimmedAndPadded_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("box");
        QTest::newRow("any part") << "  love  " << false << "love";
        // Trimming comes before padding, so typed text that already has its blanks, as in the next
        // row, does not gain a second pair.
        QTest::newRow("whole word") << "  love  " << true << " love ";
        QTest::newRow("whole word again") << " love " << true << " love ";
        QTest::newRow("blanks, any part") << "   " << false << "";
        // Trimming leaves nothing, and the padding then adds one blank on each side, which makes
        // two.
        QTest::newRow("blanks, whole word") << "   " << true << "  ";
        QTest::newRow("inner blanks kept") << " a  b " << false << "a  b";
        QTest::newRow("a tab is no blank") << "\tx" << false << "\tx";
    }
    void findBoxTextIsTrimmedAndPadded() {
        QFETCH(QString, typed);
        QFETCH(bool, wholeWord);
        QFETCH(QString, box);
        QCOMPARE(data::findBoxText(typed, wholeWord), box);
    }

    void findOnPageFindsWhatTheFindFinds_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("start"); // -1: none
        QTest::addColumn<int>("length");
        QTest::newRow("letter case") << "a Word here\r\nword"
                                     << "WORD" << 0 << 2 << 4;
        // Position 3 lies inside the first "Word", which starts at 2, so the search goes on to 13;
        // the CR and LF at 11 and 12 count as one position each.
        QTest::newRow("from on") << "a Word here\r\nword"
                                 << "WORD" << 3 << 13 << 4;
        QTest::newRow("accents fold") << "Élan"
                                      << "éLAN" << 0 << 0 << 4;
        QTest::newRow("a wildcard") << "we live, we love"
                                    << "l?ve" << 4 << 12 << 4;
        // The hit runs from "and" at 6 to the "o" of "hope" at 11, so 6 long. A star that took all
        // it could would end in "love" at 20 and give 15.
        QTest::newRow("a star is as short as it can be") << "faith and hope and love"
                                                         << "and*o" << 0 << 6 << 6;
        QTest::newRow("a digit") << "see page 7"
                                 << "page #" << 0 << 4 << 6;
        // The search may start inside an earlier hit: from 1 it finds the second and third "a",
        // though a hit at 0 would cover position 1 too.
        QTest::newRow("overlapping the one before") << "aaaa"
                                                    << "aa" << 1 << 1 << 2;
        QTest::newRow("a pattern text stands for itself in brackets") << "l?ve"
                                                                      << "l[?]ve" << 0 << 0 << 4;
        // Wildcards count in the find text alone; a question mark on the page is a plain character
        // and does not match the "o".
        QTest::newRow("not there") << "l?ve"
                                   << "love" << 0 << -1 << 0;
        QTest::newRow("past the end") << "abc"
                                      << "c" << 9 << -1 << 0;
        QTest::newRow("empty") << "abc"
                               << "" << 0 << -1 << 0;
        // A pattern that could match nothing at all gives no hit rather than one of length 0.
        QTest::newRow("stars only") << "abc"
                                    << "**" << 0 << -1 << 0;
    }
    void findOnPageFindsWhatTheFindFinds() {
        QFETCH(QString, page);
        QFETCH(QString, find);
        QFETCH(int, from);
        QFETCH(int, start);
        QFETCH(int, length);
        const auto hit = search::findOnPage(page, find, from);
        QCOMPARE(hit.has_value(), start >= 0);
        // Rows with start -1 end here without comparing, so their length column has no effect.
        if (hit)
            QCOMPARE(*hit, std::pair(start, length));
    }

    void queryCriterionSelectsTheRows_data() {
        QTest::addColumn<QueryForm>("query");
        QTest::addColumn<std::vector<int>>("selected");
        QTest::newRow("love AND fire") << form({"love", "fire"}, {And}) << std::vector<int>{0};
        QTest::newRow("love OR fire") << form({"love", "fire"}, {Or}) << std::vector<int>{0, 1, 2};
        // AND binds first: alpha OR (beta AND gamma) gives 3 and 4. Read from left to right it
        // would be (alpha OR beta) AND gamma, which loses 3.
        QTest::newRow("a OR b AND c binds AND first")
            << form({"alpha", "beta", "gamma"}, {Or, And}) << std::vector<int>{3, 4};
        QTest::newRow("a AND b OR c") << form({"love", "and", "alone"}, {And, Or}) << std::vector<int>{0, 1, 2};
        // The connector before the empty row goes with it, here the And. The Or before "fire"
        // joins it to "love"; with the And only body 0 would be left.
        QTest::newRow("empty middle row drops its connector")
            << form({"love", "", "fire"}, {And, Or}) << std::vector<int>{0, 1, 2};
        // Only the sixth connector, the one just before row 7, has a say; the five Ands before
        // empty rows are dropped.
        QTest::newRow("row 7 takes part")
            << form({"word", "", "", "", "", "", "alpha"}, {And, And, And, And, And, Or}) << std::vector<int>{3, 9};
        // No connectors are given, so this case also relies on a fresh QueryForm joining its rows
        // with And: many bodies hold an "e", but only 9 also holds "word".
        QTest::newRow("row 7 with AND") << form({"e", "", "", "", "", "", "WORD"}) << std::vector<int>{9};
        // Two blanks are searched for as they stand and occur in body 7 alone. Trimmed, the row
        // would be empty and the query refused.
        QTest::newRow("a row of blanks is a text") << form({"  "}) << std::vector<int>{7};
        QTest::newRow("texts are not trimmed") << form({" alone"}) << std::vector<int>{1, 2};
        QTest::newRow("a quote is a letter") << form({"it's"}) << std::vector<int>{6};
        // The quote stays part of the searched text. If it ended a literal, the OR with a star
        // would select all ten bodies instead of none.
        QTest::newRow("a quote closing a literal does nothing") << form({"x' OR body LIKE '*"}) << std::vector<int>{};
        QTest::newRow("a star matches anything") << form({"*"}) << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("a bracketed star is the star itself") << form({"[*]"}) << std::vector<int>{8};
    }
    void queryCriterionSelectsTheRows() {
        QFETCH(QueryForm, query);
        QFETCH(std::vector<int>, selected);
        const auto criterion = search::queryCriterion(query);
        // A refused query gives no criterion, so this must hold before the loop dereferences it.
        QVERIFY(criterion);
        std::vector<int> found;
        for (std::size_t i = 0; i < bodies().size(); ++i) {
            if (criterion->matches(test::section(qint64(i + 1), 1, QString(), bodies()[i])))
                found.push_back(int(i));
        }
        QCOMPARE(found, selected);
    }

    // Row 1 must hold a text: filled rows below it do not make up for an empty one, and neither
    // does a connector.
    void queryWithoutRowOneIsRefused() {
        QVERIFY(!search::queryCriterion(form({"", "love", "fire"}, {Or, Or})));
        QVERIFY(!search::queryCriterion(form({})));
    }

    void countMessageNamesTheRowsOnItsMiddleLine() {
        // The split at blank lines must give exactly three parts, so an extra or missing blank
        // line in the message fails as surely as a changed word.
        const QStringList lines = search::queryCountMessage(12).split(QStringLiteral("\r\n\r\n"));
        QCOMPARE(lines, (QStringList{QStringLiteral("Query Results:"),
                                     QStringLiteral("There were 12 paragraph/sections found."),
                                     QStringLiteral("To see a nice list of their headers choose the VIEW menu then "
                                                    "the HEADERS INDEX option.")}));
    }

    // The body is trimmed, cut to 70 characters and followed by three dots, which are there even
    // when nothing was cut or the body is empty.
    void headerLineFormat_data() {
        QTest::addColumn<qint64>("page");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("line");
        const QString seventy = QString(70, QLatin1Char('x'));
        QTest::newRow("short body") << qint64(12) << "In the beginning"
                                    << " Page: 12  In the beginning...";
        QTest::newRow("blanks trimmed") << qint64(3) << "   words   "
                                        << " Page: 3  words...";
        QTest::newRow("exactly 70") << qint64(1) << seventy << " Page: 1  " + seventy + "...";
        // Trimming comes before the cut: the two leading blanks do not use up any of the 70, so
        // all of the x's stay and only "yz" is lost.
        QTest::newRow("cut at 70") << qint64(1) << "  " + seventy + "yz"
                                   << " Page: 1  " + seventy + "...";
        QTest::newRow("empty body") << qint64(250) << ""
                                    << " Page: 250  ...";
    }
    void headerLineFormat() {
        QFETCH(qint64, page);
        QFETCH(QString, body);
        QFETCH(QString, line);
        QCOMPARE(search::headerLine(test::section(1, page, QString(), body)), line);
    }

    void headerLineOfASectionWithoutPageOrBody() {
        data::Section s;
        // The three blanks are the one before the page number and the two after it, with nothing
        // in between.
        QCOMPARE(search::headerLine(s), QStringLiteral(" Page:   ..."));
    }
};

VELMO_TEST(SearchTextTest)
#include "tst_searchtext.moc"
