// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"
#include "navigation/History.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "settings/frmoptions.h"
#include "support/MainWindow.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

using namespace velmo;
using test::section;

namespace {

// Checks that a window closed and started again returns to the section that was at the top and to
// the window's own place, and that the OpenWhereLeftOff setting turns this off. Settings come from
// a file the test writes or from a first window that is closed; a window is then loaded, and the
// cursor's section or the window's geometry is compared. The file holds the place in twips, 15 to
// the pixel, while widgets count in pixels, so the tests convert between them. A restart means
// dropping m_main and loading a new window on the same m_home state and store.
std::vector<data::Section> book(int count = 12) {
    std::vector<data::Section> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(section(i, 3 + (i - 1) / 4, QString(), QStringLiteral("verse %1").arg(i)));
    return rows;
}

// Reads the cursor's current row. The answer is -1 when there is no row or the row has no id; ids
// in book() start at 1, so -1 cannot be mistaken for a section.
qint64 top(const test::ReaderDriver& ui) {
    const data::Section* s = ui.cursor().current();
    return s && s->id ? *s->id : -1;
}

} // namespace

class LastPlaceTest final : public test::ReaderTest {
    Q_OBJECT

    // The window as load() sizes it without a last place: the screen's top left, 98% by 95% of it.
    static QRect placeAsToday(const reader::frmMain& main) { return QRect(main.geometry().topLeft(), main.size()); }

    // Opens the book, shows section 7 at the top in a window of its own place, and closes.
    void readUntilSevenAndClose(const QRect& place) {
        open(book());
        ui().cursor().findFirst(data::Criterion::numberEquals(data::Field::ID, 7));
        QCOMPARE(top(ui()), 7);
        m_main->setGeometry(place);
        // The window system may apply a new geometry late, so this waits for it. Closing earlier
        // could save the old place.
        QTRY_COMPARE(m_main->geometry(), place);
        QVERIFY(m_main->close());
        m_main.reset();
    }

private slots:
    void itReopensWhereTheReaderLeftOff() {
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=2"),
                               QStringLiteral("BookMarkText0=kept")});
        const QRect place(30, 45, 600, 420);
        readUntilSevenAndClose(place);
        const QString saved = m_home->readSettings();
        // The place is saved in twips: 30 * 15 = 450, 45 * 15 = 675, 600 * 15 = 9000 and 420 * 15
        // = 6300. The page size and the bookmark text were in the file before and must survive the
        // save; FontSize was not and is written as well.
        for (const char* key :
             {"LastSectionID=7", "OpenWhereLeftOff=True", "WindowLeft=450", "WindowTop=675", "WindowWidth=9000",
              "WindowHeight=6300", "WindowMaximized=False", "ParagraphsPerPage=2", "BookMarkText0=kept", "FontSize=12"})
            QVERIFY2(saved.contains(QLatin1String(key)), key);

        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QCOMPARE(top(ui()), 7);
        QCOMPARE(m_main->geometry(), place);
        // The cursor standing on section 7 is not enough; the page itself has to begin with it.
        QVERIFY(platform::textbox::text(ui().txtMain()).startsWith(QStringLiteral("verse 7")));
        QVERIFY(m_services.messages->shown.empty());
        // Reopening is no jump to go back from.
        QCOMPARE(ui().history().backCount(), std::size_t(0));
    }

    void aSectionGoneOrAPlaceOffTheScreensOpensAsToday_data() {
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<QRect>("place"); // twips
        QTest::addColumn<bool>("optionOn");
        // The section and the place are judged apart: a lost section falls back to section 1 but
        // keeps the place, and a place off the screens falls back to the usual one but keeps
        // section 5.
        QTest::addColumn<qint64>("expectedTop");
        QTest::addColumn<bool>("placed");
        QTest::newRow("all there") << "5" << QRect(300, 300, 9000, 6000) << true << qint64(5) << true;
        QTest::newRow("the section gone") << "999" << QRect(300, 300, 9000, 6000) << true << qint64(1) << true;
        QTest::newRow("no number") << "x" << QRect(300, 300, 9000, 6000) << true << qint64(1) << true;
        QTest::newRow("off to the left") << "5" << QRect(-300000, 300, 9000, 6000) << true << qint64(5) << false;
        QTest::newRow("off below") << "5" << QRect(300, 900000, 9000, 6000) << true << qint64(5) << false;
        // -5940 twips is 396 pixels above the top, and the window is 6000 / 15 = 400 high, so 4
        // rows of pixels would show. That is too little to count as on the screen.
        QTest::newRow("only the bottom edge on screen")
            << "5" << QRect(300, -5940, 9000, 6000) << true << qint64(5) << false;
        QTest::newRow("the option off") << "5" << QRect(300, 300, 9000, 6000) << false << qint64(1) << false;
    }
    void aSectionGoneOrAPlaceOffTheScreensOpensAsToday() {
        QFETCH(QString, sectionId);
        QFETCH(QRect, place);
        QFETCH(bool, optionOn);
        QFETCH(qint64, expectedTop);
        QFETCH(bool, placed);
        // Today's place first, from a home without one.
        open(book());
        // The usual place depends on the screen, so it is measured from a window opened without a
        // last place instead of being written as numbers.
        const QRect today = placeAsToday(*m_main);
        m_main.reset();

        m_home->writeSettings(
            {QStringLiteral("[Settings]"), QStringLiteral("LastSectionID=") + sectionId,
             QStringLiteral("WindowLeft=%1").arg(place.x()), QStringLiteral("WindowTop=%1").arg(place.y()),
             QStringLiteral("WindowWidth=%1").arg(place.width()), QStringLiteral("WindowHeight=%1").arg(place.height()),
             QStringLiteral("OpenWhereLeftOff=") + (optionOn ? QStringLiteral("True") : QStringLiteral("False"))});
        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QCOMPARE(top(ui()), expectedTop);
        QVERIFY(m_services.messages->shown.empty());
        // The row's twips become pixels: (300, 300, 9000, 6000) has to open as (20, 20, 600, 400).
        if (placed)
            QCOMPARE(m_main->geometry(),
                     QRect(place.x() / 15, place.y() / 15, place.width() / 15, place.height() / 15));
        else
            QCOMPARE(placeAsToday(*m_main), today);
    }

    // A place kept from a larger screen, or at another scale, opens whole on the screen that holds its top.
    void aPlaceOpensWholeOnTheScreen_data() {
        QTest::addColumn<QRect>("place"); // pixels
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QRect>("expected");
        // The room for the window within its frame (the offscreen desktop gives it a narrow one).
        QWidget framed;
        // Asking for the id creates the native window. Without it windowHandle() is null and there
        // are no frame margins to read.
        framed.winId();
        const QRect area =
            QGuiApplication::primaryScreen()->availableGeometry().marginsRemoved(framed.windowHandle()->frameMargins());
        const QPoint in = area.topLeft() + QPoint(30, 30);
        const QRect fits(in, area.size() / 2);
        QTest::newRow("it fits") << fits << false << fits;
        QTest::newRow("wider and taller than the screen") << QRect(in, area.size() * 2) << false << area;
        // QRect::right() is the last column inside, hence the + 1. The window would cover right -
        // 200 to right + 199; moved left, its last column is area.right() and its width stays 400.
        QTest::newRow("partly off the right edge")
            << QRect(area.right() - 200, in.y(), 400, 300) << false << QRect(area.right() + 1 - 400, in.y(), 400, 300);
        // The height is cut to the area's first, and a window that high fits only with its top at
        // area.top(), so it moves up as well.
        QTest::newRow("taller than the screen, its top low on it")
            << QRect(in.x(), area.bottom() - 100, 400, area.height() + 50) << false
            << QRect(in.x(), area.top(), 400, area.height());
        QTest::newRow("its left off the screen, wider than it")
            << QRect(area.left() - 150, in.y(), area.width() + 400, 300) << false
            << QRect(area.left(), in.y(), area.width(), 300);
        QTest::newRow("maximised, from a larger screen") << QRect(in, area.size() * 2) << true << area;
    }
    void aPlaceOpensWholeOnTheScreen() {
        QFETCH(QRect, place);
        QFETCH(bool, maximized);
        QFETCH(QRect, expected);
        m_home->writeSettings(
            {QStringLiteral("[Settings]"), QStringLiteral("WindowLeft=%1").arg(place.x() * 15),
             QStringLiteral("WindowTop=%1").arg(place.y() * 15),
             QStringLiteral("WindowWidth=%1").arg(place.width() * 15),
             QStringLiteral("WindowHeight=%1").arg(place.height() * 15),
             QStringLiteral("WindowMaximized=") + (maximized ? QStringLiteral("True") : QStringLiteral("False"))});
        open(book());
        // The window state can change after the window is shown, so this waits. normalGeometry()
        // then gives the unmaximised place in both cases.
        QTRY_COMPARE(m_main->isMaximized(), maximized);
        QCOMPARE(m_main->normalGeometry(), expected);
        // The expected places leave room for the frame, so the window with its frame has to lie
        // within the screen's available area.
        if (!maximized)
            QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(m_main->frameGeometry()));
        QVERIFY(m_services.messages->shown.empty());
    }

    void aFreshHomeOpensOnTheFirstPageWithTheOptionOn() {
        open(book());
        QCOMPARE(top(ui()), 1);
        QVERIFY(m_home->store.SettingsRecord().OpenWhereLeftOff);
        ui().choose(reader::MenuItem::Options);
        auto* dialog = m_main->findChild<settings::frmoptions*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->chkOpenWhereLeftOff->text(), QStringLiteral("Open &where I left off"));
        QVERIFY(dialog->chkOpenWhereLeftOff->isChecked());
        // Unchecked and Ok: the next start opens on the first page.
        dialog->chkOpenWhereLeftOff->setChecked(false);
        dialog->cmdOptions[0]->click();
        QVERIFY(!m_home->store.SettingsRecord().OpenWhereLeftOff);
        // Section 9 is left at the top on purpose: a start that ignored the option would open
        // there and not on section 1.
        ui().cursor().findFirst(data::Criterion::numberEquals(data::Field::ID, 9));
        QVERIFY(m_main->close());
        m_main.reset();
        QVERIFY(m_home->readSettings().contains(QLatin1String("OpenWhereLeftOff=False")));
        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QCOMPARE(top(ui()), 1);
    }
};

VELMO_TEST(LastPlaceTest)
#include "tst_readerlastplace.moc"
