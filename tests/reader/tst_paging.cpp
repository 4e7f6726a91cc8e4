// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"
#include "data/finding/Criterion.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QtTest>

using namespace velmo;
using velmo::data::Criterion;
using velmo::data::Field;
using velmo::test::section;

namespace {

const QString kCrLf2 = QStringLiteral("\r\n\r\n");

// Six sections over three printed pages; one without a label, one with an empty body.
std::vector<data::Section> smallBook() {
    return {section(1, 1, QStringLiteral("Part One"), QStringLiteral("Alpha body")),
            section(2, 1, QStringLiteral("I"), QStringLiteral("Beta word here")),
            section(3, 2, QString(), QStringLiteral("Gamma")),
            section(4, 2, QStringLiteral("II"), QString()),
            section(5, 3, QStringLiteral("III"), QStringLiteral("Delta")),
            section(6, 3, QString(), QStringLiteral("Epsilon"))};
}

QString pageText(const reader::frmMain& main) {
    return platform::textbox::text(main.txtMain);
}

} // namespace

// The page, its caption and the reposition handler, on the real window.
class PageTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    void theFirstPageIsDrawnByteForByte() {
        open(smallBook());
        QCOMPARE(settings::SettingsRecord.ParagraphsPerPage, qint16(4));
        QCOMPARE(pageText(*m_main),
                 QStringLiteral("Alpha body") + kCrLf2 + "Beta word here" + kCrLf2 + "Gamma" + kCrLf2 + kCrLf2);
        // The row after the fourth shown begins on page 3.
        QCOMPARE(m_main->windowTitle(), QStringLiteral("The Velmoran - Section: Part One  pp.1-3"));
        QCOMPARE(m_main->datMain->field(u"ID").toInt(), 1);
        QVERIFY(m_services.messages->shown.empty());
        QVERIFY(!m_main->state().ScreenBusy);
        QVERIFY(!QApplication::overrideCursor());
    }

    void captions_data() {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("same page") << 1 << 1 << QString("Alpha body" + kCrLf2)
                                   << "The Velmoran - Section: Part One  p.1";
        QTest::newRow("two pages") << 2 << 2 << QString("Beta word here" + kCrLf2 + "Gamma" + kCrLf2)
                                   << "The Velmoran - Section: I  pp.1-2";
        QTest::newRow("no label") << 1 << 3 << QString("Gamma" + kCrLf2) << "The Velmoran  p.2";
        QTest::newRow("empty body") << 1 << 4 << kCrLf2 << "The Velmoran - Section: II  pp.2-3";
        // The last three rows: the cursor steps back onto the last row, which names page 3.
        QTest::newRow("end of the book") << 4 << 4 << QString(kCrLf2 + "Delta" + kCrLf2 + "Epsilon" + kCrLf2)
                                         << "The Velmoran - Section: II  pp.2-3";
        QTest::newRow("no sections") << 0 << 2 << QString() << "The Velmoran - Section: I  p.1";
    }

    void captions() {
        QFETCH(int, perPage);
        QFETCH(int, startRow);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        open(smallBook());
        settings::SettingsRecord.ParagraphsPerPage = qint16(perPage);
        m_main->datMain->findFirst(Criterion::numberEquals(Field::ID, startRow));
        QCOMPARE(pageText(*m_main), text);
        QCOMPARE(m_main->windowTitle(), caption);
        QCOMPARE(m_main->datMain->field(u"ID").toInt(), startRow);
    }

    void aNullLabelAndBodyReadAsEmpty() {
        data::Section blank = section(1, 5, QString(), QString());
        blank.roman.reset();
        blank.body.reset();
        open({blank, section(2, 6, QStringLiteral("I"), QStringLiteral("Next"))});
        settings::SettingsRecord.ParagraphsPerPage = 1;
        m_main->WriteTextToScreen();
        QCOMPARE(pageText(*m_main), kCrLf2);
        QCOMPARE(m_main->windowTitle(), QStringLiteral("The Velmoran  pp.5-6"));
    }

    void aQueryNamesOnlyItsFirstPage() {
        open(smallBook());
        m_main->state().QueryActive = true;
        m_main->datMain->setRecordSource(Criterion::chain(
            Criterion::numberEquals(Field::Page, 1), {{data::Connector::Or, Criterion::numberEquals(Field::Page, 3)}}));
        m_main->datMain->refresh();
        QCOMPARE(pageText(*m_main),
                 QString("Alpha body" + kCrLf2 + "Beta word here" + kCrLf2 + "Delta" + kCrLf2 + "Epsilon" + kCrLf2));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("The Velmoran - Section: Part One  p.1"));
    }

    void theCutComesAfter31500Characters_data() {
        QTest::addColumn<int>("bodyLength");
        QTest::addColumn<bool>("cut");
        QTest::newRow("31500 whole") << 31496 << false;
        QTest::newRow("31501 cut") << 31497 << true;
    }

    void theCutComesAfter31500Characters() {
        QFETCH(int, bodyLength);
        QFETCH(bool, cut);
        open({section(1, 1, QStringLiteral("I"), QString(bodyLength, QLatin1Char('x'))),
              section(2, 1, QStringLiteral("II"), QStringLiteral("next"))});
        settings::SettingsRecord.ParagraphsPerPage = 1;
        m_main->WriteTextToScreen();
        const QString page = QString(bodyLength, QLatin1Char('x')) + kCrLf2;
        const QString shown = pageText(*m_main);
        if (!cut) {
            QCOMPARE(shown, page);
            return;
        }
        const QString warning = QStringLiteral(
            "WARNING: You requested more than 32,000 characters, which is more than can be displayed. This output "
            "has been truncated to 31500 characters.");
        QCOMPARE(shown.size(), 31500 + 2 + 2 + 17 + 2 + warning.size());
        QCOMPARE(shown, page.left(31500) + "\r\n\r\n-----------------\r\n" + warning);
        QVERIFY(m_services.messages->shown.empty());
    }

    void theFindTextIsHighlighted() {
        open(smallBook());
        m_main->famTextToLookFor->txtFind->setText(QStringLiteral("WORD"));
        m_main->WriteTextToScreen();
        QCOMPARE(QApplication::focusWidget(), m_main->txtMain);
        const int expected = int(QString("Alpha body" + kCrLf2 + "Beta ").size());
        QCOMPARE(platform::textbox::selStart(m_main->txtMain), expected);
        QCOMPARE(platform::textbox::selText(m_main->txtMain), QStringLiteral("word"));
    }

    void aOneCharacterFindSelectsNothing() {
        open(smallBook());
        m_main->famTextToLookFor->txtFind->setFocus();
        m_main->famTextToLookFor->txtFind->setText(QStringLiteral("a"));
        m_main->WriteTextToScreen();
        QCOMPARE(platform::textbox::selLength(m_main->txtMain), 0);
        QCOMPARE(QApplication::focusWidget(), m_main->famTextToLookFor->txtFind);
    }

    void aBusyScreenIsNotRedrawn() {
        open(smallBook());
        const QString before = pageText(*m_main);
        m_main->state().ScreenBusy = true;
        m_main->datMain->moveNext();
        QCOMPARE(pageText(*m_main), before);
        m_main->WriteTextToScreen();
        QCOMPARE(pageText(*m_main), before);
        m_main->state().ScreenBusy = false;
        m_main->WriteTextToScreen();
        QVERIFY(pageText(*m_main).startsWith(QStringLiteral("Beta")));
    }

    void aFailedFindIsToldAndThePageRedrawn() {
        open(smallBook());
        m_main->datMain->moveNext();
        m_main->datMain->findNext(Criterion::textEquals(Field::Roman, QStringLiteral("XL")));
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const auto& shown = m_services.messages->shown.front();
        QCOMPARE(shown.icon, platform::Icon::Information);
        QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        QCOMPARE(shown.text, QStringLiteral("No more text found with your attributes."));
        QVERIFY(pageText(*m_main).startsWith(QStringLiteral("Beta")));
        QVERIFY(m_main->state().RecordFound);
    }

    void aFailedFindDuringAPageSeekIsSilent() {
        open(smallBook());
        m_main->state().PageSeekActive = true;
        m_main->datMain->findFirst(Criterion::numberEquals(Field::Page, 99));
        QVERIFY(!m_main->state().RecordFound);
        QVERIFY(m_services.messages->shown.empty());
        m_main->state().PageSeekActive = false;
    }

    void anEmptyQueryBringsTheWholeBookBack() {
        open(smallBook());
        m_main->datMain->moveLast();
        m_main->datMain->setRecordSource(Criterion::textEquals(Field::Roman, QStringLiteral("none")));
        m_main->datMain->refresh();
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown.front().icon, platform::Icon::Information);
        QCOMPARE(m_services.messages->shown.front().text,
                 QStringLiteral("There were no paragraphs with the text you chose. Try other text, or less text."));
        QVERIFY(m_main->datMain->isTable());
        QCOMPARE(m_main->datMain->recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(m_main->datMain->field(u"ID").toInt(), 1);
        QVERIFY(pageText(*m_main).startsWith(QStringLiteral("Alpha body")));
    }
};

// The cursor's buttons, the page scroll bar with its indicator, and sections per page.
class PagingTest final : public test::ReaderTest {
    Q_OBJECT

    int currentId() const { return m_main->datMain->field(u"ID").toInt(); }
    void press(int button) { QTest::mouseClick(m_main->datMainButtons[std::size_t(button)], Qt::LeftButton); }

    // Pages 1, 1, 3, 7, 7 and 20.
    static std::vector<data::Section> pagedBook() {
        std::vector<data::Section> rows;
        const std::array<int, 6> pages{1, 1, 3, 7, 7, 20};
        for (int i = 0; i < 6; ++i)
            rows.push_back(section(i + 1, pages[std::size_t(i)], QString(), QStringLiteral("Section %1").arg(i + 1)));
        return rows;
    }

    // The book narrowed to page 7 (sections 4 and 5), the bar left at 100 before.
    void queryWithTheBarAt100() {
        open(pagedBook());
        m_main->hsbMain->setValue(100); // no page near 100: nothing moves
        m_main->datMain->setRecordSource(Criterion::numberEquals(Field::Page, 7));
        m_main->datMain->refresh();
        QCOMPARE(currentId(), 4);
    }

    // The bar, the page and the boxes after using the bar n times during the query.
    void checkRefusedTimes(std::size_t n, const QSignalSpy& changes) {
        QCOMPARE(m_services.messages->shown.size(), n);
        for (const test::ShownMessage& shown : m_services.messages->shown) {
            QCOMPARE(shown.icon, platform::Icon::Information);
            QCOMPARE(shown.text,
                     QStringLiteral(
                         "Please press the UnQuery button to return all the paragraphs back before using this tool."));
        }
        // One change per use, none for going back.
        QCOMPARE(changes.count(), int(n));
        QCOMPARE(m_main->hsbMain->value(), 100);
        QCOMPARE(m_main->hsbMain->sliderPosition(), 100);
        QCOMPARE(currentId(), 4);
        QVERIFY(pageText(*m_main).startsWith(QStringLiteral("Section 4")));
        QVERIFY(!m_main->cmdLocate->isVisible());
        QVERIFY(!m_main->state().PageSeekActive);
    }

    static QPoint centreOf(const QScrollBar* bar, QStyle::SubControl part) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.state |= QStyle::State_Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
    }

private slots:
    void theButtonsMoveOneSectionAndStopAtTheEnds() {
        open(smallBook());
        settings::SettingsRecord.ParagraphsPerPage = 3;
        press(2);
        QCOMPARE(currentId(), 2);
        QCOMPARE(pageText(*m_main), QString("Beta word here" + kCrLf2 + "Gamma" + kCrLf2 + kCrLf2));
        press(3);
        QCOMPARE(currentId(), 6);
        press(2);
        QCOMPARE(currentId(), 6);
        QCOMPARE(pageText(*m_main), QString("Epsilon" + kCrLf2));
        press(1);
        QCOMPARE(currentId(), 5);
        QCOMPARE(pageText(*m_main), QString("Delta" + kCrLf2 + "Epsilon" + kCrLf2));
        press(0);
        QCOMPARE(currentId(), 1);
        press(1);
        QCOMPARE(currentId(), 1);
        QVERIFY(pageText(*m_main).startsWith(QStringLiteral("Alpha body")));
        QVERIFY(m_services.messages->shown.empty());
    }

    void theScrollBarIsSetUpAtLoad() {
        open(smallBook());
        QCOMPARE(m_main->hsbMain->minimum(), 0);
        QCOMPARE(m_main->hsbMain->maximum(), 257);
        QCOMPARE(m_main->hsbMain->singleStep(), 5);
        QCOMPARE(m_main->hsbMain->pageStep(), 3);
        QCOMPARE(m_main->hsbMain->value(), 1);
        QVERIFY(!m_main->cmdLocate->isVisible());
    }

    // A book whose pages run past 257 can be paged to its end by the bar; the indicator keeps to the bar's length.
    void theScrollBarReachesTheLastPageOfALongerBook() {
        open({section(1, 3, QString(), QStringLiteral("Section 1")),
              section(2, 270, QString(), QStringLiteral("Section 2")),
              section(3, 282, QString(), QStringLiteral("Section 3"))});
        QScrollBar* bar = m_main->hsbMain;
        QCOMPARE(bar->maximum(), 282);
        bar->setValue(275);
        QCOMPARE(currentId(), 3);
        bar->setSliderDown(true);
        bar->setSliderPosition(282);
        const double width = platform::pxToTwips(m_main->cmdLocate->width());
        QCOMPARE(m_main->cmdLocate->x(), platform::twipsToPx(width * 1.15 + m_main->layoutTwips().famMove.left));
        bar->setSliderDown(false);
    }

    void theScrollBarLandsOnTheFirstPageCarriedWithinTen_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("id");
        QTest::newRow("page itself") << 3 << 3;
        QTest::newRow("four further") << 4 << 4;
        QTest::newRow("ten further") << 10 << 6;
        QTest::newRow("eleven further stays") << 9 << 2;
        QTest::newRow("zero tries one") << 0 << 1;
    }

    void theScrollBarLandsOnTheFirstPageCarriedWithinTen() {
        QFETCH(int, value);
        QFETCH(int, id);
        open(pagedBook());
        m_main->datMain->moveNext(); // stands on section 2
        m_main->hsbMain->setValue(value);
        QCOMPARE(currentId(), id);
        QVERIFY(pageText(*m_main).startsWith(QStringLiteral("Section %1").arg(id)));
        QVERIFY(!m_main->state().PageSeekActive);
        QVERIFY(m_services.messages->shown.empty());
    }

    void aPressOnTheBarDuringAQueryIsToldOnceAndMovesNothing_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("drag"); // pixels the mouse moves before the release
        QTest::newRow("right arrow") << int(QStyle::SC_ScrollBarAddLine) << 1;
        QTest::newRow("left arrow") << int(QStyle::SC_ScrollBarSubLine) << 1;
        QTest::newRow("track right of the thumb") << int(QStyle::SC_ScrollBarAddPage) << 1;
        QTest::newRow("track left of the thumb") << int(QStyle::SC_ScrollBarSubPage) << 1;
        QTest::newRow("thumb dragged") << int(QStyle::SC_ScrollBarSlider) << 30;
    }

    void aPressOnTheBarDuringAQueryIsToldOnceAndMovesNothing() {
        QFETCH(int, part);
        QFETCH(int, drag);
        queryWithTheBarAt100();
        QScrollBar* bar = m_main->hsbMain;
        QSignalSpy changes(bar, &QScrollBar::valueChanged);
        const QPoint at = centreOf(bar, QStyle::SubControl(part));
        const auto use = [&](int holdMs) {
            QTest::mousePress(bar, Qt::LeftButton, {}, at);
            QTest::qWait(holdMs);
            QTest::mouseMove(bar, at + QPoint(drag, 0));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, at + QPoint(drag, 0));
        };
        // Held well past the moment the bar starts repeating a press (half a second).
        use(800);
        QTest::qWait(100);
        checkRefusedTimes(1, changes);
        // Every press is told: a second one brings the box once more.
        use(0);
        checkRefusedTimes(2, changes);
    }

    void anArrowKeyHeldOnTheBarDuringAQueryIsToldOnce_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Right") << int(Qt::Key_Right);
        QTest::newRow("Left") << int(Qt::Key_Left);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown);
    }

    void anArrowKeyHeldOnTheBarDuringAQueryIsToldOnce() {
        QFETCH(int, key);
        queryWithTheBarAt100();
        QScrollBar* bar = m_main->hsbMain;
        bar->setFocus();
        QSignalSpy changes(bar, &QScrollBar::valueChanged);
        QTest::keyPress(bar, Qt::Key(key));
        for (int i = 0; i < 5; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(bar, &repeat);
        }
        QTest::keyRelease(bar, Qt::Key(key));
        checkRefusedTimes(1, changes);
        QTest::keyClick(bar, Qt::Key(key));
        checkRefusedTimes(2, changes);
    }

    // With the bar focused, its keys go the way its arrows and track do; Home and End go to the book's first and
    // last page (here 1 and 20, on a bar that reaches 257).
    void theKeysOnTheBarGoLikeItsArrowsAndTrack_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("id"); // where the reader lands; 5 where it stood
        QTest::newRow("Left goes back five") << int(Qt::Key_Left) << 5 << 0 << 1;
        QTest::newRow("Right goes on five") << int(Qt::Key_Right) << 5 << 10 << 6;
        QTest::newRow("Left at the start stays") << int(Qt::Key_Left) << 0 << 0 << 5;
        QTest::newRow("Up goes back five") << int(Qt::Key_Up) << 8 << 3 << 3;
        QTest::newRow("Down goes on five") << int(Qt::Key_Down) << 0 << 5 << 4;
        QTest::newRow("Page Up goes back three") << int(Qt::Key_PageUp) << 6 << 3 << 3;
        QTest::newRow("Page Down goes on three") << int(Qt::Key_PageDown) << 4 << 7 << 4;
        QTest::newRow("Home goes to the first page") << int(Qt::Key_Home) << 100 << 1 << 1;
        QTest::newRow("End goes to the last page") << int(Qt::Key_End) << 5 << 20 << 6;
    }
    void theKeysOnTheBarGoLikeItsArrowsAndTrack() {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, id);
        open(pagedBook());
        QScrollBar* bar = m_main->hsbMain;
        bar->setValue(from);
        m_main->datMain->findFirst(Criterion::numberEquals(Field::ID, 5));
        QCOMPARE(currentId(), 5);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key(key));
        QCOMPARE(bar->value(), to);
        QCOMPARE(currentId(), id);
        QVERIFY(pageText(*m_main).startsWith(QStringLiteral("Section %1").arg(id)));
        QVERIFY(m_services.messages->shown.empty());
    }

    void theIndicatorFollowsTheThumbWhileDragged() {
        open(pagedBook());
        QScrollBar* bar = m_main->hsbMain;
        bar->setSliderDown(true);
        bar->setSliderPosition(12);
        QVERIFY(m_main->cmdLocate->isVisible());
        QCOMPARE(m_main->cmdLocate->text(), QStringLiteral("Page  12"));
        const auto frame = m_main->layoutTwips().famMove;
        const double width = platform::pxToTwips(m_main->cmdLocate->width());
        QCOMPARE(m_main->cmdLocate->x(), platform::twipsToPx(width * 1.15 * 12 / 257 + frame.left));
        QCOMPARE(m_main->cmdLocate->y(), platform::twipsToPx(frame.top + platform::pxToTwips(bar->y()) -
                                                             platform::pxToTwips(m_main->cmdLocate->height()) + 20));
        QCOMPARE(currentId(), 1); // nothing moves while dragging
        bar->setSliderPosition(20);
        QCOMPARE(m_main->cmdLocate->text(), QStringLiteral("Page  20"));
        bar->setSliderDown(false);
        QVERIFY(!m_main->cmdLocate->isVisible());
        QCOMPARE(currentId(), 6);
    }

    void sectionsPerPageMovesTheCheckMarkAndRedraws() {
        open(smallBook());
        QVERIFY(m_main->mnuPara[4]->isChecked());
        m_main->mnuPara[2]->trigger();
        for (int k = 1; k <= 10; ++k)
            QCOMPARE(m_main->mnuPara[std::size_t(k)]->isChecked(), k == 2);
        QCOMPARE(settings::SettingsRecord.ParagraphsPerPage, qint16(2));
        QCOMPARE(pageText(*m_main), QString("Alpha body" + kCrLf2 + "Beta word here" + kCrLf2));
        QVERIFY(!m_main->state().SuppressLocate);
        // Shift+F11 is item 10; ten rows from the end of a long book shows all ten.
        m_main->txtMain->setFocus();
        QTest::keyClick(m_main->txtMain, Qt::Key_F11, Qt::ShiftModifier);
        QCOMPARE(settings::SettingsRecord.ParagraphsPerPage, qint16(10));
        QVERIFY(m_main->mnuPara[10]->isChecked());
        QVERIFY(!m_main->mnuPara[2]->isChecked());
        QCOMPARE(pageText(*m_main), QString("Alpha body" + kCrLf2 + "Beta word here" + kCrLf2 + "Gamma" + kCrLf2 +
                                            kCrLf2 + "Delta" + kCrLf2 + "Epsilon" + kCrLf2));
    }

    void aStoredCountOutsideTheMenuChecksNothing() {
        QVERIFY(m_home->writeBook(smallBook()));
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=12")});
        m_main = test::loadMainWindow(m_home->state);
        QVERIFY(m_main);
        for (int k = 1; k <= 10; ++k)
            QVERIFY(!m_main->mnuPara[std::size_t(k)]->isChecked());
        QVERIFY(pageText(*m_main).endsWith(QString("Epsilon" + kCrLf2)));
    }
};

VELMO_TEST(PageTest)
VELMO_TEST(PagingTest)
#include "tst_paging.moc"
