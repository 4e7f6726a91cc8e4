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

// The expected texts count each line end as two characters, so the page is read through the
// platform helper, which gives it back in that form.
QString pageText(const test::ReaderDriver& ui) {
    return platform::textbox::text(ui.txtMain());
}

} // namespace

// The page, its caption and the reposition handler, on the real window.
class PageTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    void theFirstPageIsDrawnByteForByte() {
        open(smallBook());
        // The expected text below rests on four sections to a page, so the count in force is
        // checked first.
        QCOMPARE(m_home->store.SettingsRecord().ParagraphsPerPage, qint16(4));
        QCOMPARE(pageText(ui()),
                 QStringLiteral("Alpha body") + kCrLf2 + "Beta word here" + kCrLf2 + "Gamma" + kCrLf2 + kCrLf2);
        // The row after the fourth shown begins on page 3.
        QCOMPARE(m_main->windowTitle(), QStringLiteral("The Velmoran - Section: Part One  pp.1-3"));
        // Drawing needs the rows after the current one, yet the cursor must stand on the first
        // shown section afterwards, or the next step would start from the wrong place.
        QCOMPARE(ui().cursor().field(u"ID").toInt(), 1);
        QVERIFY(m_services.messages->shown.empty());
        // Both must be undone once the page is drawn. A ScreenBusy left set would stop every later
        // WriteTextToScreen, as aBusyScreenIsNotRedrawn shows.
        QVERIFY(!m_main->state().ScreenBusy);
        QVERIFY(!QApplication::overrideCursor());
    }

    void captions_data() {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        // The second page number comes from the row after the last one shown. Here that is row 2,
        // still on page 1, so the caption has one page.
        QTest::newRow("same page") << 1 << 1 << QString("Alpha body" + kCrLf2)
                                   << "The Velmoran - Section: Part One  p.1";
        QTest::newRow("two pages") << 2 << 2 << QString("Beta word here" + kCrLf2 + "Gamma" + kCrLf2)
                                   << "The Velmoran - Section: I  pp.1-2";
        QTest::newRow("no label") << 1 << 3 << QString("Gamma" + kCrLf2) << "The Velmoran  p.2";
        // Row 4 has an empty body, so only its line ends are drawn. Row 5 follows on page 3, which
        // gives "pp.2-3" although the one section shown is on page 2.
        QTest::newRow("empty body") << 1 << 4 << kCrLf2 << "The Velmoran - Section: II  pp.2-3";
        // The last three rows: the cursor steps back onto the last row, which names page 3.
        QTest::newRow("end of the book") << 4 << 4 << QString(kCrLf2 + "Delta" + kCrLf2 + "Epsilon" + kCrLf2)
                                         << "The Velmoran - Section: II  pp.2-3";
        // With a count of zero nothing is drawn, and the row after the page is the starting row
        // itself. Both page numbers are then 1, and the caption still names the section.
        QTest::newRow("no sections") << 0 << 2 << QString() << "The Velmoran - Section: I  p.1";
    }

    void captions() {
        QFETCH(int, perPage);
        QFETCH(int, startRow);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        open(smallBook());
        // The count is stored before the find, so that the page drawn on account of the find
        // already uses it. In the rows starting at 1 the find lands where the cursor stood and
        // must still give the new page.
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = qint16(perPage); });
        ui().cursor().findFirst(Criterion::numberEquals(Field::ID, startRow));
        QCOMPARE(pageText(ui()), text);
        QCOMPARE(m_main->windowTitle(), caption);
        QCOMPARE(ui().cursor().field(u"ID").toInt(), startRow);
    }

    void aNullLabelAndBodyReadAsEmpty() {
        data::Section blank = section(1, 5, QString(), QString());
        // After reset() the fields hold no value at all, which is a different case from an empty
        // string. The label must vanish from the caption, and the body must leave just its two
        // line ends.
        blank.roman.reset();
        blank.body.reset();
        open({blank, section(2, 6, QStringLiteral("I"), QStringLiteral("Next"))});
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 1; });
        m_main->WriteTextToScreen();
        QCOMPARE(pageText(ui()), kCrLf2);
        QCOMPARE(m_main->windowTitle(), QStringLiteral("The Velmoran  pp.5-6"));
    }

    void aQueryNamesOnlyItsFirstPage() {
        open(smallBook());
        // The caption is made when the page is drawn, so the flag has to be set before refresh()
        // brings the new rows.
        m_main->state().QueryActive = true;
        ui().cursor().setRecordSource(Criterion::chain(
            Criterion::numberEquals(Field::Page, 1), {{data::Connector::Or, Criterion::numberEquals(Field::Page, 3)}}));
        // Sections 1, 2, 5 and 6 match. The page thus runs from page 1 to page 3, but the caption
        // names page 1 alone.
        ui().cursor().refresh();
        QCOMPARE(pageText(ui()),
                 QString("Alpha body" + kCrLf2 + "Beta word here" + kCrLf2 + "Delta" + kCrLf2 + "Epsilon" + kCrLf2));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("The Velmoran - Section: Part One  p.1"));
    }

    void theCutComesAfter31500Characters_data() {
        QTest::addColumn<int>("bodyLength");
        QTest::addColumn<bool>("cut");
        // The four characters of the line ends count towards the limit: 31496 + 4 = 31500 still
        // fits, while 31497 + 4 = 31501 is one too many.
        QTest::newRow("31500 whole") << 31496 << false;
        QTest::newRow("31501 cut") << 31497 << true;
    }

    void theCutComesAfter31500Characters() {
        QFETCH(int, bodyLength);
        QFETCH(bool, cut);
        open({section(1, 1, QStringLiteral("I"), QString(bodyLength, QLatin1Char('x'))),
              section(2, 1, QStringLiteral("II"), QStringLiteral("next"))});
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 1; });
        m_main->WriteTextToScreen();
        const QString page = QString(bodyLength, QLatin1Char('x')) + kCrLf2;
        const QString shown = pageText(ui());
        if (!cut) {
            QCOMPARE(shown, page);
            return;
        }
        const QString warning = QStringLiteral(
            "WARNING: You requested more than 32,000 characters, which is more than can be displayed. This output "
            "has been truncated to 31500 characters.");
        QCOMPARE(shown.size(), 31500 + 2 + 2 + 17 + 2 + warning.size());
        // The cut falls inside the closing line ends: the 31497 letters and three of the four line
        // end characters stay, and the last line feed is dropped before the warning is added.
        QCOMPARE(shown, page.left(31500) + "\r\n\r\n-----------------\r\n" + warning);
        QVERIFY(m_services.messages->shown.empty());
    }

    void theFindTextIsHighlighted() {
        open(smallBook());
        ui().txtFind()->setText(QStringLiteral("WORD"));
        m_main->WriteTextToScreen();
        QCOMPARE(QApplication::focusWidget(), ui().txtMain());
        // The offset is 10 + 4 + 5 = 19, with each line end counted as two characters. An offset
        // counted with single line feeds would come out as 17.
        const int expected = int(QString("Alpha body" + kCrLf2 + "Beta ").size());
        QCOMPARE(platform::textbox::selStart(ui().txtMain()), expected);
        // The search ignores case, and the selection holds the page's own spelling, not the one
        // typed.
        QCOMPARE(platform::textbox::selText(ui().txtMain()), QStringLiteral("word"));
    }

    void aOneCharacterFindSelectsNothing() {
        open(smallBook());
        ui().txtFind()->setFocus();
        ui().txtFind()->setText(QStringLiteral("a"));
        m_main->WriteTextToScreen();
        QCOMPARE(platform::textbox::selLength(ui().txtMain()), 0);
        // Focus moves to the page only when there is something to highlight, so somebody still
        // typing the first letter is not thrown out of the search box.
        QCOMPARE(QApplication::focusWidget(), ui().txtFind());
    }

    void aBusyScreenIsNotRedrawn() {
        open(smallBook());
        const QString before = pageText(ui());
        m_main->state().ScreenBusy = true;
        // The flag holds back only the drawing. The cursor does go on to section 2, and the page
        // shows it once the flag is cleared and the page is written again.
        ui().cursor().moveNext();
        QCOMPARE(pageText(ui()), before);
        m_main->WriteTextToScreen();
        QCOMPARE(pageText(ui()), before);
        m_main->state().ScreenBusy = false;
        m_main->WriteTextToScreen();
        QVERIFY(pageText(ui()).startsWith(QStringLiteral("Beta")));
    }

    void aFailedFindIsToldAndThePageRedrawn() {
        open(smallBook());
        ui().cursor().moveNext();
        ui().cursor().findNext(Criterion::textEquals(Field::Roman, QStringLiteral("XL")));
        // QCOMPARE leaves the test function when it fails, so front() below is not reached with an
        // empty list.
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        const auto& shown = m_services.messages->shown.front();
        QCOMPARE(shown.icon, platform::Icon::Information);
        QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        QCOMPARE(shown.text, QStringLiteral("No more text found with your attributes."));
        // The failed search leaves the cursor on section 2, where it stood before, and not at the
        // end of the book.
        QVERIFY(pageText(ui()).startsWith(QStringLiteral("Beta")));
        // Outside a page seek the handler deals with the failure itself, so the flag reads true
        // again afterwards. During a seek it stays false, as the next test checks.
        QVERIFY(m_main->state().RecordFound);
    }

    void aFailedFindDuringAPageSeekIsSilent() {
        open(smallBook());
        m_main->state().PageSeekActive = true;
        ui().cursor().findFirst(Criterion::numberEquals(Field::Page, 99));
        // In a page seek the flag is the only sign of a failure. The seek may try several pages
        // before it finds one, and a box for each miss would interrupt it.
        QVERIFY(!m_main->state().RecordFound);
        QVERIFY(m_services.messages->shown.empty());
        m_main->state().PageSeekActive = false;
    }

    void anEmptyQueryBringsTheWholeBookBack() {
        open(smallBook());
        // Starting from the last section makes the later check for section 1 meaningful: it shows
        // that the cursor went back to the beginning and did not merely stay there.
        ui().cursor().moveLast();
        ui().cursor().setRecordSource(Criterion::textEquals(Field::Roman, QStringLiteral("none")));
        ui().cursor().refresh();
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown.front().icon, platform::Icon::Information);
        QCOMPARE(m_services.messages->shown.front().text,
                 QStringLiteral("There were no paragraphs with the text you chose. Try other text, or less text."));
        // The query without rows is not kept. The cursor is back on the whole table, so the reader
        // is never left without a section to show.
        QVERIFY(ui().cursor().isTable());
        QCOMPARE(ui().cursor().recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(ui().cursor().field(u"ID").toInt(), 1);
        QVERIFY(pageText(ui()).startsWith(QStringLiteral("Alpha body")));
    }
};

// The cursor's buttons, the page scroll bar with its indicator, and sections per page.
class PagingTest final : public test::ReaderTest {
    Q_OBJECT

    int currentId() const { return ui().cursor().field(u"ID").toInt(); }
    // The buttons are numbered from the left of the sequence first, previous, next, last: 0 goes
    // to the first section, 1 back one, 2 on one and 3 to the last.
    void press(int button) { QTest::mouseClick(ui().datMainButton(button), Qt::LeftButton); }

    // Pages 1, 1, 3, 7, 7 and 20.
    static std::vector<data::Section> pagedBook() {
        std::vector<data::Section> rows;
        // The gaps are what the seek tests need: from 4 the next page carried is 7, from 10 it is
        // 20, exactly ten on, and from 9 it is 20 again, one too far. Page 7 has two sections,
        // which shows that the first of them is taken.
        const std::array<int, 6> pages{1, 1, 3, 7, 7, 20};
        for (int i = 0; i < 6; ++i)
            rows.push_back(section(i + 1, pages[std::size_t(i)], QString(), QStringLiteral("Section %1").arg(i + 1)));
        return rows;
    }

    // The book narrowed to page 7 (sections 4 and 5), the bar left at 100 before.
    void queryWithTheBarAt100() {
        // The bar has to be moved before the book is narrowed, since during a query its use is
        // refused. At 100 it has room to move either way.
        open(pagedBook());
        ui().hsbMain()->setValue(100); // no page near 100: nothing moves
        ui().cursor().setRecordSource(Criterion::numberEquals(Field::Page, 7));
        ui().cursor().refresh();
        QCOMPARE(currentId(), 4);
    }

    // The bar, the page and the boxes after using the bar n times during the query.
    void checkRefusedTimes(std::size_t n, const QSignalSpy& changes) {
        // The counts add up over the whole test, so n is the total number of uses so far, not
        // those since the last check.
        QCOMPARE(m_services.messages->shown.size(), n);
        for (const test::ShownMessage& shown : m_services.messages->shown) {
            QCOMPARE(shown.icon, platform::Icon::Information);
            QCOMPARE(shown.text,
                     QStringLiteral(
                         "Please press the UnQuery button to return all the paragraphs back before using this tool."));
        }
        // One change per use, none for going back.
        QCOMPARE(changes.count(), int(n));
        QCOMPARE(ui().hsbMain()->value(), 100);
        // A Qt slider keeps the thumb's position apart from its value while it is held, so both
        // have to be back at 100.
        QCOMPARE(ui().hsbMain()->sliderPosition(), 100);
        QCOMPARE(currentId(), 4);
        QVERIFY(pageText(ui()).startsWith(QStringLiteral("Section 4")));
        QVERIFY(!ui().cmdLocate()->isVisible());
        QVERIFY(!m_main->state().PageSeekActive);
    }

    static QPoint centreOf(const QScrollBar* bar, QStyle::SubControl part) {
        // QScrollBar's own initStyleOption() is protected, so the option is filled in by hand. The
        // style places the thumb, and with it the track on either side, from the range, position
        // and page step; a value left out would put the press on another part.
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
        // The rectangle is in the bar's own coordinates, which is what the simulated mouse events
        // expect.
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
    }

private slots:
    void theButtonsMoveOneSectionAndStopAtTheEnds() {
        open(smallBook());
        m_home->store.update([&](settings::SettingsRecordType& s) { s.ParagraphsPerPage = 3; });
        // Three sections are shown at a time, but a step moves by one: the page now begins with
        // section 2 and overlaps the one before.
        press(2);
        QCOMPARE(currentId(), 2);
        QCOMPARE(pageText(ui()), QString("Beta word here" + kCrLf2 + "Gamma" + kCrLf2 + kCrLf2));
        press(3);
        QCOMPARE(currentId(), 6);
        // On the last section the button neither runs past the end nor brings a box. The page is
        // drawn from section 6 alone, as no rows follow.
        press(2);
        QCOMPARE(currentId(), 6);
        QCOMPARE(pageText(ui()), QString("Epsilon" + kCrLf2));
        press(1);
        QCOMPARE(currentId(), 5);
        QCOMPARE(pageText(ui()), QString("Delta" + kCrLf2 + "Epsilon" + kCrLf2));
        press(0);
        QCOMPARE(currentId(), 1);
        press(1);
        QCOMPARE(currentId(), 1);
        QVERIFY(pageText(ui()).startsWith(QStringLiteral("Alpha body")));
        QVERIFY(m_services.messages->shown.empty());
    }

    void theScrollBarIsSetUpAtLoad() {
        open(smallBook());
        QCOMPARE(ui().hsbMain()->minimum(), 0);
        // The book ends on page 3, yet the bar reaches 257. The length grows only for a book with
        // later pages, as the next test shows.
        QCOMPARE(ui().hsbMain()->maximum(), 257);
        QCOMPARE(ui().hsbMain()->singleStep(), 5);
        QCOMPARE(ui().hsbMain()->pageStep(), 3);
        QCOMPARE(ui().hsbMain()->value(), 1);
        QVERIFY(!ui().cmdLocate()->isVisible());
    }

    // A book whose pages run past 257 can be paged to its end by the bar; the indicator keeps to the bar's length.
    void theScrollBarReachesTheLastPageOfALongerBook() {
        open({section(1, 3, QString(), QStringLiteral("Section 1")),
              section(2, 270, QString(), QStringLiteral("Section 2")),
              section(3, 282, QString(), QStringLiteral("Section 3"))});
        QScrollBar* bar = ui().hsbMain();
        QCOMPARE(bar->maximum(), 282);
        // From 275 the next page carried is 282, seven further on, so section 3 is reached. Page
        // 270 is nearer but lies behind, and the seek only goes forward.
        bar->setValue(275);
        QCOMPARE(currentId(), 3);
        // Qt reports a moved thumb only while the slider is down, so the drag must be begun before
        // the position is set.
        bar->setSliderDown(true);
        bar->setSliderPosition(282);
        const double width = platform::pxToTwips(ui().cmdLocate()->width());
        // The position counts as at most 257 here. Unlimited, 282 / 257 would push the indicator
        // about a tenth of its travel past the end.
        QCOMPARE(ui().cmdLocate()->x(), platform::twipsToPx(width * 1.15 + m_main->layoutTwips().famMove.left));
        bar->setSliderDown(false);
    }

    void theScrollBarLandsOnTheFirstPageCarriedWithinTen_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("id");
        QTest::newRow("page itself") << 3 << 3;
        QTest::newRow("four further") << 4 << 4;
        QTest::newRow("ten further") << 10 << 6;
        // Page 20 is eleven on from 9, so no page is found and the reader stays on section 2.
        QTest::newRow("eleven further stays") << 9 << 2;
        // The book has no page 0, and the search reaches page 1, whose first section is shown.
        QTest::newRow("zero tries one") << 0 << 1;
    }

    void theScrollBarLandsOnTheFirstPageCarriedWithinTen() {
        QFETCH(int, value);
        QFETCH(int, id);
        open(pagedBook());
        // Standing on section 2 tells "stayed" apart from "went to the start". No page seek ends
        // on section 2, because section 1 comes first on the same page.
        ui().cursor().moveNext(); // stands on section 2
        ui().hsbMain()->setValue(value);
        QCOMPARE(currentId(), id);
        QVERIFY(pageText(ui()).startsWith(QStringLiteral("Section %1").arg(id)));
        QVERIFY(!m_main->state().PageSeekActive);
        // The pages tried in vain on the way, and even a seek that finds nothing, must not bring
        // the box of a failed search.
        QVERIFY(m_services.messages->shown.empty());
    }

    void aPressOnTheBarDuringAQueryIsToldOnceAndMovesNothing_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("drag"); // pixels the mouse moves before the release
        // The one pixel of movement keeps the pointer on the part that was pressed. The thumb
        // needs a real drag, because a press alone does not change its value.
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
        QScrollBar* bar = ui().hsbMain();
        // The spy is made after the bar was put at 100, so that change is not counted.
        QSignalSpy changes(bar, &QScrollBar::valueChanged);
        // The point is worked out once and serves both presses. That holds because a refused use
        // puts the bar back to 100 and the parts where they were.
        const QPoint at = centreOf(bar, QStyle::SubControl(part));
        const auto use = [&](int holdMs) {
            QTest::mousePress(bar, Qt::LeftButton, {}, at);
            QTest::qWait(holdMs);
            QTest::mouseMove(bar, at + QPoint(drag, 0));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, at + QPoint(drag, 0));
        };
        // The bar starts repeating a held press half a second after it, on a timer of its
        // own that no event announces: only a press held that long past it shows that the
        // refused step repeats nothing, so this one wait is timed.
        use(700);
        // What the press left queued is handled before the boxes are counted.
        test::runQueuedEvents();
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
        QScrollBar* bar = ui().hsbMain();
        bar->setFocus();
        QSignalSpy changes(bar, &QScrollBar::valueChanged);
        QTest::keyPress(bar, Qt::Key(key));
        for (int i = 0; i < 5; ++i) {
            // The last argument marks the event as an automatic repeat, which is how a held key
            // arrives. One press and five such repeats must count as a single use.
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(bar, &repeat);
        }
        QTest::keyRelease(bar, Qt::Key(key));
        checkRefusedTimes(1, changes);
        // A new press after the release is a use of its own and is told again.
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
        // The bar goes from 5 to 0, and the seek from there finds page 1. Arrows move by the
        // single step of 5, Page Up and Page Down by the page step of 3.
        QTest::newRow("Left goes back five") << int(Qt::Key_Left) << 5 << 0 << 1;
        QTest::newRow("Right goes on five") << int(Qt::Key_Right) << 5 << 10 << 6;
        // The value cannot go below 0, so nothing changes and no seek is made.
        QTest::newRow("Left at the start stays") << int(Qt::Key_Left) << 0 << 0 << 5;
        QTest::newRow("Up goes back five") << int(Qt::Key_Up) << 8 << 3 << 3;
        QTest::newRow("Down goes on five") << int(Qt::Key_Down) << 0 << 5 << 4;
        QTest::newRow("Page Up goes back three") << int(Qt::Key_PageUp) << 6 << 3 << 3;
        QTest::newRow("Page Down goes on three") << int(Qt::Key_PageDown) << 4 << 7 << 4;
        QTest::newRow("Home goes to the first page") << int(Qt::Key_Home) << 100 << 1 << 1;
        // End gives the book's last page, not the bar's maximum: from 257 no page is carried
        // within ten, and the reader would not move.
        QTest::newRow("End goes to the last page") << int(Qt::Key_End) << 5 << 20 << 6;
    }
    void theKeysOnTheBarGoLikeItsArrowsAndTrack() {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, id);
        open(pagedBook());
        QScrollBar* bar = ui().hsbMain();
        bar->setValue(from);
        // Setting the bar may already have moved the reader, so it is put on section 5 only
        // afterwards. A seek to page 7 lands on section 4, so a reader still on 5 has not been
        // moved by the key.
        ui().cursor().findFirst(Criterion::numberEquals(Field::ID, 5));
        QCOMPARE(currentId(), 5);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key(key));
        QCOMPARE(bar->value(), to);
        QCOMPARE(currentId(), id);
        QVERIFY(pageText(ui()).startsWith(QStringLiteral("Section %1").arg(id)));
        QVERIFY(m_services.messages->shown.empty());
    }

    void theIndicatorFollowsTheThumbWhileDragged() {
        open(pagedBook());
        QScrollBar* bar = ui().hsbMain();
        bar->setSliderDown(true);
        bar->setSliderPosition(12);
        QVERIFY(ui().cmdLocate()->isVisible());
        // There are two blanks because the number brings its own sign place, as numberText gives
        // it.
        QCOMPARE(ui().cmdLocate()->text(), QStringLiteral("Page  12"));
        const auto frame = m_main->layoutTwips().famMove;
        const double width = platform::pxToTwips(ui().cmdLocate()->width());
        // The indicator travels 1.15 times its own width over 257 pages, starting at the frame's
        // left edge. At 12 it has gone 12 / 257 of that way. The sum is made in twips and turned
        // into pixels once, at the end.
        QCOMPARE(ui().cmdLocate()->x(), platform::twipsToPx(width * 1.15 * 12 / 257 + frame.left));
        // The bar's y counts from the top of its frame, so the frame's top is added. Taking off
        // the height and adding 20 puts the indicator above the bar with its lower edge 20 twips
        // inside it.
        QCOMPARE(ui().cmdLocate()->y(), platform::twipsToPx(frame.top + platform::pxToTwips(bar->y()) -
                                                            platform::pxToTwips(ui().cmdLocate()->height()) + 20));
        QCOMPARE(currentId(), 1); // nothing moves while dragging
        bar->setSliderPosition(20);
        QCOMPARE(ui().cmdLocate()->text(), QStringLiteral("Page  20"));
        // Letting go hides the indicator and makes the seek: the thumb stands at 20, the page of
        // section 6.
        bar->setSliderDown(false);
        QVERIFY(!ui().cmdLocate()->isVisible());
        QCOMPARE(currentId(), 6);
    }

    void sectionsPerPageMovesTheCheckMarkAndRedraws() {
        open(smallBook());
        QVERIFY(ui().item(reader::MenuItem::SectionsChoice, 4)->isChecked());
        ui().item(reader::MenuItem::SectionsChoice, 2)->trigger();
        // All ten items are checked, so an old mark left on item 4 would be found.
        for (int k = 1; k <= 10; ++k)
            QCOMPARE(ui().item(reader::MenuItem::SectionsChoice, k)->isChecked(), k == 2);
        QCOMPARE(m_home->store.SettingsRecord().ParagraphsPerPage, qint16(2));
        QCOMPARE(pageText(ui()), QString("Alpha body" + kCrLf2 + "Beta word here" + kCrLf2));
        QVERIFY(!m_main->state().SuppressLocate);
        // Shift+F11 is item 10; ten rows from the end of a long book shows all ten.
        ui().txtMain()->setFocus();
        // The key is sent to the page itself, which shows that the shortcut works while the text
        // has the focus.
        QTest::keyClick(ui().txtMain(), Qt::Key_F11, Qt::ShiftModifier);
        QCOMPARE(m_home->store.SettingsRecord().ParagraphsPerPage, qint16(10));
        QVERIFY(ui().item(reader::MenuItem::SectionsChoice, 10)->isChecked());
        QVERIFY(!ui().item(reader::MenuItem::SectionsChoice, 2)->isChecked());
        // Ten sections are asked for and the book has six: the page ends with the last one, with
        // nothing added for the missing four.
        QCOMPARE(pageText(ui()), QString("Alpha body" + kCrLf2 + "Beta word here" + kCrLf2 + "Gamma" + kCrLf2 + kCrLf2 +
                                         "Delta" + kCrLf2 + "Epsilon" + kCrLf2));
    }

    void aStoredCountOutsideTheMenuChecksNothing() {
        QVERIFY(m_home->writeBook(smallBook()));
        // The settings are written before the window is loaded, so that the check marks are set
        // from the stored count and not from the default.
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("ParagraphsPerPage=12")});
        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        for (int k = 1; k <= 10; ++k)
            QVERIFY(!ui().item(reader::MenuItem::SectionsChoice, k)->isChecked());
        // The stored 12 is not replaced by the default: a page of four sections would end before
        // "Epsilon".
        QVERIFY(pageText(ui()).endsWith(QString("Epsilon" + kCrLf2)));
    }
};

VELMO_TEST(PageTest)
VELMO_TEST(PagingTest)
#include "tst_paging.moc"
