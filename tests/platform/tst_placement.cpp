// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Placement.h"
#include "support/TestRegistry.h"

#include <QtTest>

using namespace velmo::platform;

Q_DECLARE_METATYPE(TwoWindows)

// Two windows placed so that the reader sees both: the wizard and its selection window, for one.
class PlacementTest final : public QObject {
    Q_OBJECT

private slots:
    void placesTheNewWindowBesideTheShownOne_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("shown");
        QTest::addColumn<QSize>("added");
        QTest::addColumn<TwoWindows>("expected");
        const QRect large(0, 0, 1280, 1024);
        QTest::newRow("to the right") << large << QRect(100, 100, 400, 300) << QSize(500, 300)
                                      << TwoWindows{{100, 100}, {508, 100}};
        QTest::newRow("below, kept on the screen")
            << large << QRect(443, 409, 393, 230) << QSize(900, 360) << TwoWindows{{443, 409}, {380, 647}};
        QTest::newRow("to the left") << large << QRect(800, 600, 400, 400) << QSize(500, 300)
                                     << TwoWindows{{800, 600}, {292, 600}};
        QTest::newRow("above") << large << QRect(0, 600, 1280, 300) << QSize(600, 400)
                               << TwoWindows{{0, 600}, {0, 192}};
        // A laptop's screen: nowhere free around the wizard in the middle, so the two stand side by side.
        QTest::newRow("both moved side by side") << QRect(0, 0, 1366, 768) << QRect(486, 269, 393, 230)
                                                 << QSize(520, 360) << TwoWindows{{222, 269}, {623, 269}};
        QTest::newRow("side by side, kept on the screen") << QRect(0, 0, 1024, 768) << QRect(315, 420, 393, 340)
                                                          << QSize(520, 430) << TwoWindows{{51, 338}, {452, 338}};
        QTest::newRow("both moved, one above the other") << QRect(0, 0, 800, 900) << QRect(200, 300, 400, 300)
                                                         << QSize(500, 400) << TwoWindows{{200, 96}, {200, 404}};
        // Too small a screen for both whole: the shown one stays, the new one covers as little of it as it can,
        // the first such place in the order right, below, left, above.
        QTest::newRow("covers least") << QRect(0, 0, 800, 600) << QRect(200, 150, 400, 300) << QSize(500, 400)
                                      << TwoWindows{{200, 150}, {300, 150}};
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 640, 480) << QRect(100, 100, 300, 200) << QSize(800, 600) << TwoWindows{{100, 100}, {0, 0}};
    }
    void placesTheNewWindowBesideTheShownOne() {
        QFETCH(QRect, screen);
        QFETCH(QRect, shown);
        QFETCH(QSize, added);
        QFETCH(TwoWindows, expected);
        const TwoWindows placed = placeBesideEachOther(shown, added, screen);
        QCOMPARE(placed.shown, expected.shown);
        QCOMPARE(placed.added, expected.added);
    }
};

VELMO_TEST(PlacementTest)
#include "tst_placement.moc"
