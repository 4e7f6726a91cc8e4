// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/FeastCalendar.h"
#include "session/State.h"
#include "support/RecordingServices.h"
#include "support/TestRegistry.h"

#include <QtTest>

using namespace velmo;

// Pins down the calendar behind the feast wizard: the names and dates, the spacing between feasts,
// the label text, and which feast is offered for a given day. InitLookupTables() fills the tables
// of a session::State; the tests call it first and then ask feastDay(), feastLabel() or
// currentFeast(). Feasts are numbered from 1, beginning with Splendor on March 21, so numbers 17
// to 19 fall in January to March.
class FeastCalendarTest final : public QObject {
    Q_OBJECT

    session::State state;

private slots:
    // Qt Test calls this before each test function and each data row, so tables filled by one test
    // don't carry over to the next.
    void init() {
        test::installRecordingServices();
        state = session::State();
    }

    void fillsTheTablesAndLowersTheFlags() {
        // Both flags are raised beforehand; in a fresh State they might already be down, and the
        // checks below would then prove nothing.
        state.PageSeekActive = true;
        state.SuppressLocate = true;
        feast::InitLookupTables(state);
        QCOMPARE(state.FeastName[1], QStringLiteral("Splendor"));
        QCOMPARE(state.FeastDate[1], QStringLiteral("March 21"));
        QCOMPARE(state.FeastName[16], QStringLiteral("Honour"));
        QCOMPARE(state.FeastDate[16], QStringLiteral("December 31"));
        QCOMPARE(state.FeastName[19], QStringLiteral("Loftiness"));
        QCOMPARE(state.FeastDate[19], QStringLiteral("March 2"));
        QCOMPARE(state.PartName[1], QStringLiteral("Part One"));
        QCOMPARE(state.PartName[2], QStringLiteral("Part Two"));
        QVERIFY(!state.PageSeekActive);
        QVERIFY(!state.SuppressLocate);

        const auto names = state.FeastName;
        const auto dates = state.FeastDate;
        // A repeated call must leave the same names and dates, not append to them or shift them.
        feast::InitLookupTables(state);
        QCOMPARE(state.FeastName, names);
        QCOMPARE(state.FeastDate, dates);
    }

    void everyFeastIsNineteenDaysAfterTheOneBefore() {
        feast::InitLookupTables(state);
        for (int year : {2025, 2028}) {
            for (int i = 2; i <= feast::kFeastCount; ++i) {
                // Sovereignty opens the calendar year: its predecessor is last year's Honour.
                const QDate before = feast::feastDay(i - 1, i == 17 ? year - 1 : year);
                const int gap = int(before.daysTo(feast::feastDay(i, year)));
                // February 7 to March 2 is 23 days, or 24 with a February 29. The days beyond 19
                // lie between Dominion and Loftiness.
                const int expected = i == 19 ? (QDate::isLeapYear(year) ? 24 : 23) : 19;
                QCOMPARE(gap, expected);
            }
        }
    }

    void labels() {
        feast::InitLookupTables(state);
        QCOMPARE(feast::feastLabel(1), QStringLiteral("Splendor (March 21)"));
        QCOMPARE(feast::feastLabel(2), QStringLiteral("Glory (April 9)"));
        QCOMPARE(feast::feastLabel(19), QStringLiteral("Loftiness (March 2)"));
        for (int i = 1; i <= feast::kFeastCount; ++i)
            QCOMPARE(feast::feastLabel(i), state.FeastName[i] + QStringLiteral(" (") + state.FeastDate[i] + ")");
    }

    // A feast counts from 18 days before its date to the day after it. Where two qualify the
    // coming one wins, and where none does the result is Loftiness. With feasts 19 days apart, the
    // limit of 18 days ahead leaves a single upcoming candidate.
    void currentFeast_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("feast");
        QTest::newRow("March 21, the day itself") << QDate(2025, 3, 21) << "Splendor";
        QTest::newRow("March 22, Glory 18 days ahead wins") << QDate(2025, 3, 22) << "Glory";
        QTest::newRow("March 2, Splendor 19 days ahead does not match") << QDate(2025, 3, 2) << "Loftiness";
        QTest::newRow("December 31") << QDate(2025, 12, 31) << "Honour";
        QTest::newRow("January 1 looks ahead to January 19") << QDate(2026, 1, 1) << "Sovereignty";
        QTest::newRow("February 8, yesterday's Dominion") << QDate(2025, 2, 8) << "Dominion";
        // Dominion was two days ago and March 2 is 21 days ahead, so no feast qualifies and the
        // fallback answers.
        QTest::newRow("February 9, none") << QDate(2025, 2, 9) << "Loftiness";
        QTest::newRow("February 10, none") << QDate(2025, 2, 10) << "Loftiness";
        QTest::newRow("February 11, none") << QDate(2025, 2, 11) << "Loftiness";
        QTest::newRow("February 12, Loftiness 18 days ahead") << QDate(2025, 2, 12) << "Loftiness";
        QTest::newRow("leap February 9") << QDate(2028, 2, 9) << "Loftiness";
        QTest::newRow("leap February 11") << QDate(2028, 2, 11) << "Loftiness";
        // The leap day puts March 2 at 19 days ahead, one too many, where the same date in 2025
        // has 18.
        QTest::newRow("leap February 12, none") << QDate(2028, 2, 12) << "Loftiness";
        QTest::newRow("leap February 8") << QDate(2028, 2, 8) << "Dominion";
        QTest::newRow("May 1, Grandeur 16 days ahead") << QDate(2025, 5, 1) << "Grandeur";
        QTest::newRow("May 18, Light 18 days ahead") << QDate(2025, 5, 18) << "Light";
        QTest::newRow("March 20, yesterday's feast loses to Splendor") << QDate(2025, 3, 20) << "Splendor";
        QTest::newRow("December 13, Honour 18 days ahead") << QDate(2025, 12, 13) << "Honour";
    }

    void currentFeast() {
        QFETCH(QDate, today);
        QFETCH(QString, feast);
        feast::InitLookupTables(state);
        QCOMPARE(state.FeastName[feast::currentFeast(today)], feast);
    }
};

VELMO_TEST(FeastCalendarTest)
#include "tst_calendar.moc"
