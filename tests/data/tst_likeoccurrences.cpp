// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/JetLike.h"
#include "support/TestRegistry.h"

#include <QtTest>

using velmo::data::LikePattern;
using Spans = QList<QPair<qsizetype, qsizetype>>;

// Where a pattern occurs in a text, for the marks on the page.
class LikeOccurrencesTest final : public QObject {
    Q_OBJECT

private slots:
    // Each span is a start and an end offset, the end being one past the last character: "Love" at
    // the front is 0 to 4.
    void findsEachOccurrence_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Spans>("spans");
        QTest::newRow("any case") << "*love*"
                                  << "Love is love, LOVE." << Spans{{0, 4}, {8, 12}, {14, 18}};
        // Unlike matches, which needs the whole text, occurrences finds the pattern inside a text
        // even without stars around it.
        QTest::newRow("no stars around") << "love"
                                         << "a love" << Spans{{2, 6}};
        QTest::newRow("one character") << "*l?ve*"
                                       << "love and live, not lve" << Spans{{0, 4}, {9, 13}};
        QTest::newRow("a digit each") << "*#*"
                                      << "room 12" << Spans{{5, 6}, {6, 7}};
        QTest::newRow("a list and not a list") << "*[bc]a[!t]*"
                                               << "bat cab car" << Spans{{4, 7}, {8, 11}};
        // The inner star stops at the first "ve", giving 0 to 5 and not 0 to 11. The search then
        // goes on after that end and finds 7 to 11.
        QTest::newRow("a star inside: shortest from the leftmost start") << "*lo*ve*"
                                                                         << "lo ve, love" << Spans{{0, 5}, {7, 11}};
        // The runs must come in the pattern's order; the "love" before "fire" does not count.
        QTest::newRow("the rest nowhere after the start") << "*fire*love*"
                                                          << "love then fire" << Spans{};
        QTest::newRow("accented letters, any case") << "*CRÈME*"
                                                    << "Crème brûlée" << Spans{{0, 5}};
        // Offsets count UTF-16 units, as QString does: two for the first character and one for the
        // space put "love" at 3.
        QTest::newRow("offsets after a character of two units")
            << "*love*" << QStringLiteral("\U0001F600 love") << Spans{{3, 7}};
        QTest::newRow("a star stands for itself in a list") << "*[*]*"
                                                            << "a*b" << Spans{{1, 2}};
        // Without anything but stars there is no text to mark, so the result is empty, although
        // "**" as a whole pattern would match.
        QTest::newRow("stars only mark nothing") << "**"
                                                 << "anything" << Spans{};
        QTest::newRow("not there") << "*zebra*"
                                   << "love" << Spans{};
    }
    // Copies the spans into a list of pairs so that QCOMPARE checks their number, order and
    // offsets together.
    void findsEachOccurrence() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(Spans, spans);
        Spans found;
        for (const auto& [start, end] : LikePattern(pattern).occurrences(text))
            found.append({start, end});
        QCOMPARE(found, spans);
    }
};

VELMO_TEST(LikeOccurrencesTest)
#include "tst_likeoccurrences.moc"
