// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/Bookmarks.h"
#include "navigation/NumericText.h"
#include "settings/Settings.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QtTest>

using namespace velmo;
using navigation::Bookmark;

// The readings of a typed page number and of a stored bookmark ID.
class NumericTextTest final : public QObject {
    Q_OBJECT

private slots:
    // The number is read from the front: blanks before it are skipped, reading stops at the first
    // character that cannot continue it, and a text that does not start with a number gives 0.
    void readsTheLeadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks") << "   " << 0.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("plain") << "257" << 257.0;
        QTest::newRow("surrounding blanks") << " 40 " << 40.0;
        QTest::newRow("letters after") << "12abc" << 12.0;
        QTest::newRow("fraction") << "12.5" << 12.5;
        QTest::newRow("fraction without units") << ".5" << 0.5;
        QTest::newRow("text") << "abc" << 0.0;
        QTest::newRow("text before number") << "p12" << 0.0;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("exponent") << "1e2" << 100.0;
        // An exponent mark without digits is dropped, and the 1 before it still counts.
        QTest::newRow("exponent without digits") << "1e" << 1.0;
        // Blanks inside are not skipped: the result is 4, not 40.
        QTest::newRow("second number ignored") << "4 0" << 4.0;
        // A cleared slot keeps "-1" as its ID, which must read below zero so that the slot is not
        // listed.
        QTest::newRow("cleared slot") << "-1" << -1.0;
    }
    void readsTheLeadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE allows doubles a small relative difference, but against 0 only 0 itself passes.
        QCOMPARE(navigation::numericValue(text), value);
    }
};

// The slot model alone: additions, the tests on a slot, the menu captions and the packing.
class BookmarkSlotsTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<settings::Store> m_store;

private slots:
    void init() {
        test::installRecordingServices();
        // Each test, and each data row, gets a new store, so slots filled by one are not seen by
        // the next.
        m_store = std::make_unique<settings::Store>();
    }

    // Slots 0 and 2 are filled, so the gap at 1 must be offered and not slot 3, which follows the
    // last one used.
    void anAdditionTakesTheLowestFreeSlot() {
        navigation::fillSlot(*m_store, 0, QStringLiteral("first"),
                             test::section(7, 12, QStringLiteral(" XII "), QString()));
        navigation::fillSlot(*m_store, 2, QStringLiteral("third"),
                             test::section(9, 14, QStringLiteral("XIV"), QString()));
        QCOMPARE(navigation::freeSlot(*m_store), std::optional<int>(1));
        // Fields come in the order description, section, page, ID. The roman " XII " has lost its
        // blanks, and page 12 and ID 7 are kept as text.
        QCOMPARE(navigation::slot(*m_store, 0),
                 (Bookmark{QStringLiteral("first"), QStringLiteral("XII"), QStringLiteral("12"), QStringLiteral("7")}));
    }

    // The store has a slot 9, but only 0 to 8 are usable. With those nine filled there is no free
    // slot, and nothing has spilled into slot 9.
    void slotNineIsNeverOffered() {
        for (int s = 0; s < 9; ++s)
            navigation::fillSlot(*m_store, s, QStringLiteral("mark %1").arg(s),
                                 test::section(s + 1, 3, QStringLiteral("I"), {}));
        QCOMPARE(navigation::freeSlot(*m_store), std::nullopt);
        QVERIFY(m_store->BookMarks[9].text.isEmpty());
    }

    // Three tests on one slot go by different fields. The ID "5" makes it listed, while the empty
    // description keeps it out of the menu and lets it count as free.
    void aDescriptionOfBlanksIsStoredEmptyAndListedButNotInTheMenu() {
        navigation::fillSlot(*m_store, 0, QStringLiteral("   "), test::section(5, 8, QStringLiteral("V"), QString()));
        QCOMPARE(m_store->BookMarks[0].text, QString());
        QVERIFY(!navigation::isShownInMenu(*m_store, 0));
        QVERIFY(navigation::isListed(*m_store, 0));
        // The next addition would therefore overwrite this bookmark, although it is still listed.
        QCOMPARE(navigation::freeSlot(*m_store), std::optional<int>(0));
    }

    void aSectionWithoutRomanGivesTwoLeadingBlanks() {
        data::Section untitled = test::section(5, 8, QString(), QString());
        // The roman is taken away altogether here, which is not the same as an empty one. It is
        // stored as a single blank, and the caption adds its own blank between section and
        // description, hence two.
        untitled.roman.reset();
        navigation::fillSlot(*m_store, 0, QStringLiteral("untitled"), untitled);
        QCOMPARE(m_store->BookMarks[0].section, QStringLiteral(" "));
        QCOMPARE(navigation::menuCaption(*m_store, 0), QStringLiteral("  untitled"));
    }

    // The ID is judged by its leading number: "7x" reads as 7 and is listed, "x7" reads as 0 and
    // is not.
    void listedOnlyWhenTheIdReadsAboveZero_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("listed");
        QTest::newRow("number") << "57" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("cleared") << "-1" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("not a number") << "x7" << false;
        QTest::newRow("number then text") << "7x" << true;
    }
    void listedOnlyWhenTheIdReadsAboveZero() {
        QFETCH(QString, id);
        QFETCH(bool, listed);
        // Only the ID is set, so a listed slot needs no description.
        m_store->BookMarks[4].id = id;
        QCOMPARE(navigation::isListed(*m_store, 4), listed);
    }

    // Rows 0, 2 and 5 must end up in slots 0, 1 and 2, in that order, with the gaps closed.
    void packingKeepsTheOrderAndClearsTheRest() {
        navigation::BookmarkRows rows;
        rows[0] = {QStringLiteral("one"), QStringLiteral("I"), QStringLiteral("3"), QStringLiteral("1")};
        rows[2] = {QStringLiteral(" three "), QStringLiteral("III"), QStringLiteral("5"), QStringLiteral("3")};
        rows[5] = {QStringLiteral("six"), QStringLiteral("VI"), QStringLiteral("9"), QStringLiteral("6")};
        // Every usable slot starts with old content, so one that packing forgot to clear would
        // show.
        for (int s = 0; s < 9; ++s)
            navigation::setSlot(
                *m_store, s, {QStringLiteral("old"), QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("99")});
        navigation::packRows(*m_store, rows, {});
        QCOMPARE(navigation::slot(*m_store, 0).text, QStringLiteral("one"));
        // The description is kept as the reader left it, blanks and all.
        QCOMPARE(navigation::slot(*m_store, 1), (Bookmark{QStringLiteral(" three "), QStringLiteral("III"),
                                                          QStringLiteral("5"), QStringLiteral("3")}));
        QCOMPARE(navigation::slot(*m_store, 2).text, QStringLiteral("six"));
        // A cleared slot has three empty texts and the ID "-1", not an empty ID.
        for (int s = 3; s < 9; ++s)
            QCOMPARE(navigation::slot(*m_store, s), (Bookmark{QString(), QString(), QString(), QStringLiteral("-1")}));
    }

    void additionsSinceTheCopyFollowThePackedRowsWithinNineSlots() {
        navigation::fillSlot(*m_store, 0, QStringLiteral("kept"), test::section(1, 3, QStringLiteral("I"), {}));
        // Taken before the additions, this stands for what an edit window knew when it opened.
        // Whatever the store gained afterwards is found by comparing with it.
        const navigation::BookmarkRows copy = navigation::usableSlots(*m_store);
        for (int s = 1; s < 9; ++s)
            navigation::fillSlot(*m_store, s, QStringLiteral("new %1").arg(s),
                                 test::section(s + 1, 4, QStringLiteral("II"), {}));
        const auto added = navigation::addedSince(*m_store, copy);
        QCOMPARE(added.size(), size_t(8));

        // Two rows kept in the window and eight additions: the last addition has no slot left.
        navigation::BookmarkRows rows = copy;
        // Row 1 of the window and slot 1 of the store now hold different bookmarks. Both must
        // survive, so the addition has to move down.
        rows[1] = {QStringLiteral("second"), QStringLiteral("II"), QStringLiteral("4"), QStringLiteral("2")};
        navigation::packRows(*m_store, rows, added);
        QCOMPARE(navigation::slot(*m_store, 0).text, QStringLiteral("kept"));
        QCOMPARE(navigation::slot(*m_store, 1).text, QStringLiteral("second"));
        // Two rows and eight additions make ten for nine slots: "new 1" goes to slot 2, "new 7" to
        // slot 8, and "new 8" is dropped.
        for (int s = 2; s < 9; ++s)
            QCOMPARE(navigation::slot(*m_store, s).text, QStringLiteral("new %1").arg(s - 1));
        // The one left over must not land in slot 9 either.
        QVERIFY(m_store->BookMarks[9].text.isEmpty());
    }
};

// The .moc file is included below because these Q_OBJECT classes are defined in a .cpp file, not
// in a header.
VELMO_TEST(NumericTextTest)
VELMO_TEST(BookmarkSlotsTest)
#include "tst_bookmarks.moc"
