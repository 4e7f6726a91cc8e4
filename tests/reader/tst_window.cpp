// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"
#include "data/store/Book.h"
#include "data/store/Sqlite.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "reader/MainLayout.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "support/MainWindow.h"
#include "support/RecordingServices.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <memory>

#include <sys/resource.h>
#endif

using namespace velmo;
using velmo::test::notesInFile;
using velmo::test::section;

namespace {

// Four sections with IDs 1 to 4, two on page 1 and two on page 2. Sections 1 and 3 carry notes, 2
// and 4 have none, so one walk with Next meets both cases. Lists from notesInFile count from zero:
// [1] is section 2. The note "two\nlines" holds a bare newline on purpose, so that a rewrite which
// turns it into "\r\n" can be seen.
std::vector<data::Section> notedBook() {
    return {section(1, 1, QStringLiteral("Part One"), QStringLiteral("Alpha"), QStringLiteral("old note")),
            section(2, 1, QStringLiteral("I"), QStringLiteral("Beta")),
            section(3, 2, QStringLiteral("II"), QStringLiteral("Gamma"), QStringLiteral("two\nlines")),
            section(4, 2, QStringLiteral("III"), QStringLiteral("Delta"))};
}

// Goes from twips to pixels through platform::twipsRect, as the literal places in the tests do, so
// expected and real geometry are rounded by the same rule.
QRect px(const reader::TwipsRect& r) {
    return platform::twipsRect(r.left, r.top, r.width, r.height);
}

// Answers message boxes as scripted and notes what the note panel showed when each came up.
class PanelWatchingMessages final : public platform::MessageService {
public:
    explicit PanelWatchingMessages(std::deque<platform::Answer> answers) : m_answers(std::move(answers)) {}
    // Records the box and the panel text before it answers, because the caller acts on the answer
    // and may then change the panel. The event is over when the answer is returned, so a later
    // look at the panel could not show what the reader saw while being asked.
    platform::Answer show(QWidget* parent, platform::Icon icon, platform::Buttons buttons, const QString& title,
                          const QString& text) override {
        shown.push_back({icon, buttons, title, text, {}});
        const auto* note = parent ? parent->findChild<QPlainTextEdit*>(QStringLiteral("txtNote")) : nullptr;
        // An empty string goes in when there is no parent or no txtNote under it, so panel[i]
        // always belongs to shown[i].
        panel.push_back(note ? platform::textbox::text(note) : QString());
        // With the script used up, a box still gets an answer: Yes for a Yes/No question, Ok for
        // the others. A test that depends on No has to script it.
        if (m_answers.empty())
            return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
        const platform::Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    std::vector<test::ShownMessage> shown;
    QStringList panel;

private:
    // Taken from the front, one answer for each box, in the order in which the boxes come up.
    std::deque<platform::Answer> m_answers;
};

// The button argument is the one that changed and buttons are those held after the event, so a
// drag's move passes NoButton together with LeftButton. The global position is worked out from
// where the widget stands at the time of the call: if the widget has moved since the last event,
// the same local point is another place on the screen.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The layout, the note panel with its splitter, and the View menu's display items.
class WindowTest final : public test::ReaderTest {
    Q_OBJECT

    using ReaderTest::open;
    // Hides the base class's open, which the using-declaration above brings back for calls that
    // pass their own rows.
    void open() { ReaderTest::open(notedBook()); }
    // The layout the window must have after a change made when it had the layout before.
    void checkLayout(const reader::MainLayout& before, bool viewNote) {
        // Runs the layout function again on a copy of the earlier layout, since its result can
        // depend on what it is given to start from. The client size and NoteHeight are read here,
        // at the time of the call, so call this after the change under test. First the window's
        // twips are compared, then the pixels of each widget. A failing QCOMPARE returns from this
        // helper only; the calling test runs on with the failure recorded.
        QWidget* client = ui().clientArea();
        reader::MainLayout expected = before;
        reader::layOutMainForm(expected, platform::pxToTwips(client->width()), platform::pxToTwips(client->height()),
                               viewNote, m_home->store.SettingsRecord().NoteHeight);
        QCOMPARE(m_main->layoutTwips(), expected);
        QCOMPARE(ui().famHidden()->geometry(), px(expected.famHidden));
        QCOMPARE(ui().txtMain()->geometry(), px(expected.txtMain));
        QCOMPARE(ui().txtNote()->geometry(), px(expected.txtNote));
        QCOMPARE(ui().cmdBar()->geometry(), px(expected.cmdBar));
        QCOMPARE(ui().famTextToLookFor()->geometry(), px(expected.famTextToLookFor));
        QCOMPARE(ui().famMove()->geometry(), px(expected.famMove));
        QCOMPARE(ui().famQuery()->geometry(), px(expected.famQuery));
        QCOMPARE(ui().famGoTo()->geometry(), px(expected.famGoTo));
    }

private slots:
    void everyControlCarriesItsNameCaptionAndPlace() {
        open();
        // Looks controls up by object name, so a renamed control makes the loop below fail with
        // the name it missed.
        const auto find = [this](const char* name) { return m_main->findChild<QWidget*>(QString::fromLatin1(name)); };
        for (const char* name : {"famHidden", "txtMain", "cmdBar", "txtNote", "famTextToLookFor", "txtFind", "famMove",
                                 "datMain", "hsbMain", "famQuery", "famGoTo", "cmbGoto", "cmdGoTo", "cmdLocate"})
            QVERIFY2(find(name), name);
        QCOMPARE(ui().cmdBar()->text(), QStringLiteral("Enter note here"));
        QCOMPARE(ui().famTextToLookFor()->title(), QStringLiteral("Text to look for"));
        QCOMPARE(ui().famMove()->title(), QStringLiteral("Moving between pages"));
        QCOMPARE(ui().famQuery()->title(), QStringLiteral("Query"));
        QCOMPARE(ui().famGoTo()->title(), QStringLiteral("To Section..."));
        QCOMPARE(ui().cmdGoTo()->text(), QStringLiteral("&Headers"));
        QCOMPARE(ui().cmdQuery(0)->text(), QStringLiteral("&Query"));
        QCOMPARE(ui().cmdQuery(1)->text(), QStringLiteral("&UnQuery"));
        QCOMPARE(ui().optFind(0)->text(), QStringLiteral("Whole Word"));
        QCOMPARE(ui().optFind(1)->text(), QStringLiteral("Any Part"));
        QVERIFY(ui().optFind(1)->isChecked());
        const std::array<QString, 4> captions{"&Next", "&Previous", "&First", "&Last"};
        // Lefts in the order of the button index, which is not the order on the screen: Previous
        // stands first at 120, then Next at 960, First at 1800 and Last at 2640. Each is 800 wide,
        // so Previous ends at 920 and 40 twips remain before Next.
        const std::array<int, 4> lefts{960, 120, 1800, 2640};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(ui().cmdFind(i)->text(), captions[std::size_t(i)]);
            QCOMPARE(ui().cmdFind(i)->geometry(), platform::twipsRect(lefts[std::size_t(i)], 660, 800, 375));
        }
        QCOMPARE(ui().txtFind()->geometry(), platform::twipsRect(120, 240, 2175, 285));
        QCOMPARE(ui().hsbMain()->geometry(), platform::twipsRect(120, 735, 2790, 255));
        QCOMPARE(ui().cmdGoTo()->geometry(), platform::twipsRect(90, 645, 975, 330));
        // No row of notedBook is called "Part Two", so this entry does not come from the sections
        // of the open book.
        QCOMPARE(ui().cmbGoto()->itemText(1), QStringLiteral("Part Two"));
        // Read through the property system, so the test needs to know only that the caption widget
        // has a "text" property, not its class.
        QCOMPARE(ui().datMainControl()->findChild<QWidget*>(QStringLiteral("datMainCaption"))->property("text"),
                 QVariant(QStringLiteral("Click to move around")));
        QCOMPARE(ui().cmdLocate()->text(), QStringLiteral("LOCATE"));
        QVERIFY(!ui().cmdLocate()->isVisible());
    }

    // Checks what fixed places in twips cannot promise by themselves: after rounding to pixels and
    // with the fonts in use, no frame overlaps the next and no control is cut off at its frame's
    // edge.
    void theControlsAlongTheBottomShowWholeInsideTheirFrames() {
        open();
        const std::array<QGroupBox*, 4> frames{ui().famTextToLookFor(), ui().famMove(), ui().famQuery(),
                                               ui().famGoTo()};
        // QRect::right() is the last column inside the rectangle, so frames that touch still pass:
        // one that covers columns 0 to 99 has right() 99, and the next may begin at 100.
        for (std::size_t i = 0; i + 1 < frames.size(); ++i)
            QVERIFY(frames[i]->geometry().right() < frames[i + 1]->geometry().left());
        for (QGroupBox* frame : frames) {
            // Direct children only, because a widget's geometry is given in its parent's
            // coordinates and can be compared with the frame's contentsRect() only at this level.
            for (QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // A child that is a window has its place in screen coordinates, a hidden one is
                // not seen, and a QFocusFrame is drawn around another control and may reach past
                // it. None of them can be held to the frame's inside.
                if (control->isWindow() || control->isHidden() || qobject_cast<QFocusFrame*>(control))
                    continue;
                const QRect inside = frame->contentsRect();
                const QRect place = control->geometry();
                // The top edge is left out here, so a control may reach into the line of the
                // frame's title. The two options are held to all four edges further down.
                QVERIFY2(place.left() >= inside.left() && place.right() <= inside.right() &&
                             place.bottom() <= inside.bottom(),
                         qPrintable(control->objectName()));
            }
        }
        // The options stand below the frame's top line too.
        for (QRadioButton* option : {ui().optFind(0), ui().optFind(1)}) {
            QVERIFY(ui().famTextToLookFor()->contentsRect().contains(option->geometry()));
            // A button narrower than its size hint would show its caption cut, even though it lies
            // inside the frame.
            QVERIFY(option->width() >= option->sizeHint().width());
            QVERIFY(!option->geometry().intersects(ui().txtFind()->geometry()));
        }
    }

    // A menu item made outside frmMain's table would be out of reach of action() and of its dispatcher.
    void everyItemOfTheMenusIsOneOfTheWindowsItems() {
        // Gathers the item names twice, once by asking action() for each MenuItem and index and
        // once by walking the menus under the menu bar, and wants the same list from both. An
        // entry that opens a submenu counts as an item too.
        open();
        // Items of one menu array can share an object name and differ only in their "index"
        // property, so the index is put into the name, as in "name(3)". Without it they would look
        // like duplicates at the end of the test.
        const auto nameOf = [](const QAction* item) {
            const QVariant index = item->property("index");
            return index.isValid() ? QStringLiteral("%1(%2)").arg(item->objectName()).arg(index.toInt())
                                   : item->objectName();
        };
        QStringList reached;
        // Steps through the enum by number, so Print has to stay its first value and About its
        // last. An item added outside that range would show up in the menus but not in this list.
        // The inner loop ends at 11, the highest index used by the bookmark slots; a longer array
        // needs a higher bound. Combinations without an item give null and are skipped.
        for (int item = int(reader::MenuItem::Print); item <= int(reader::MenuItem::About); ++item) {
            for (int k = 0; k <= 11; ++k) {
                if (const QAction* action = m_main->action(reader::MenuItem(item), k))
                    reached << nameOf(action);
            }
        }
        QStringList shown;
        for (const QMenu* menu : m_main->menuBar()->findChildren<QMenu*>()) {
            if (menu->objectName().isEmpty())
                continue; // the bar's own overflow menu
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    shown << nameOf(action);
            }
        }
        // The two walks meet the items in different orders and QStringList compares element by
        // element, so both are sorted first.
        reached.sort();
        shown.sort();
        QCOMPARE(reached, shown);
        QVERIFY(!reached.contains(QString()));
        // removeDuplicates() returns how many entries it took out, so 0 means that each name leads
        // to one item. It changes the list, which is why it comes after the comparisons.
        QCOMPARE(reached.removeDuplicates(), 0);
    }

    void theMenuTreeIsComplete() {
        open();
        // Writes an array of items as one list of captions: "-" for a separator and "~" for an
        // index that has no item. Gaps are thus checked along with the captions.
        const auto captions = [](const auto& items) {
            QStringList list;
            for (const QAction* item : items)
                list << (item ? (item->isSeparator() ? QStringLiteral("-") : item->text()) : QStringLiteral("~"));
            return list;
        };
        QStringList titles;
        for (int i = 0; i < 6; ++i)
            titles << ui().mnuMain(i)->title();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help"}));
        QCOMPARE(captions(ui().menuArray(QStringLiteral("mnuFile"), 5)),
                 (QStringList{"&Print", "-", "&Export to Text File", "-", "E&xit"}));
        QCOMPARE(captions(ui().menuArray(QStringLiteral("mnuEdit"), 1)), QStringList{"&Copy"});
        // Covers the six items of the mnuView array only. The zoom and page items of the same menu
        // have names of their own, such as mnuViewZoomIn, and are not reached by this index.
        QCOMPARE(captions(ui().menuArray(QStringLiteral("mnuView"), 6)),
                 (QStringList{"&This text in new window...", "&Headers Index...", "&Note Window", "-",
                              "&Sections per page", "&Font Size"}));
        // Index 0 has no item, so an index equals the number of sections it stands for: index 3 is
        // the item "3".
        QCOMPARE(captions(ui().menuArray(QStringLiteral("mnuPara"), 11)),
                 (QStringList{"~", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        QCOMPARE(captions(ui().menuArray(QStringLiteral("mnuFont"), 5)),
                 (QStringList{"&Small", "&Medium", "&Large", "&Extra Large", "&Really too large"}));
        QCOMPARE(captions(ui().menuArray(QStringLiteral("mnuTools"), 7)),
                 (QStringList{"~", "&Options...", "-", "&Find Your Note...", "&Goto Page...", "-",
                              "&Feast Preparation Wizard..."}));
        // Only the first three entries have a fixed caption. The slots from 3 to 11 are for
        // bookmarks and are checked below to be hidden, as no bookmark has been made here.
        QCOMPARE(captions(ui().menuArray(QStringLiteral("mnuBookMark"), 12)).mid(0, 3),
                 (QStringList{"&Add Bookmark", "&Edit/Remove BookMarks", "-"}));
        QCOMPARE(captions(ui().menuArray(QStringLiteral("mnuHelp"), 5)),
                 (QStringList{"~", "~", "~", "~", "&About..."}));

        // PortableText gives the same spelling of a key on each platform and in each language, so
        // the literals below hold everywhere.
        const auto key = [](const QAction* item) { return item->shortcut().toString(QKeySequence::PortableText); };
        QCOMPARE(key(m_main->action(reader::MenuItem::Print)), QStringLiteral("Ctrl+P"));
        QCOMPARE(key(m_main->action(reader::MenuItem::ExportText)), QStringLiteral("Ctrl+T"));
        // The same key as Cut in a text box. KeyboardTest checks that it cuts there and does not
        // end the program.
        QCOMPARE(key(m_main->action(reader::MenuItem::Exit)), QStringLiteral("Ctrl+X"));
        QCOMPARE(key(m_main->action(reader::MenuItem::Copy)), QStringLiteral("Ctrl+C"));
        QCOMPARE(key(m_main->action(reader::MenuItem::TempWindow)), QStringLiteral("Ctrl+N"));
        QCOMPARE(key(m_main->action(reader::MenuItem::HeadersIndex)), QStringLiteral("Ctrl+H"));
        QCOMPARE(key(m_main->action(reader::MenuItem::Options)), QStringLiteral("Ctrl+O"));
        QCOMPARE(key(m_main->action(reader::MenuItem::FindYourNote)), QStringLiteral("Ctrl+Y"));
        QCOMPARE(key(m_main->action(reader::MenuItem::GotoPage)), QStringLiteral("F5"));
        QCOMPARE(key(m_main->action(reader::MenuItem::AddBookmark)), QStringLiteral("Ctrl+A"));
        for (int k = 1; k <= 9; ++k)
            QCOMPARE(key(ui().item(reader::MenuItem::SectionsChoice, k)), QStringLiteral("Shift+F%1").arg(k));
        // The row goes from Shift+F9 for nine sections to Shift+F11 for ten. Shift+F10 is left
        // out; many desktops use it to open the context menu.
        QCOMPARE(key(ui().item(reader::MenuItem::SectionsChoice, 10)), QStringLiteral("Shift+F11"));
        for (int i = 3; i <= 11; ++i)
            QVERIFY(!ui().item(reader::MenuItem::BookmarkSlot, i)->isVisible());
        QVERIFY(m_main->action(reader::MenuItem::NoteWindow)->isCheckable());
    }

    // Goes through four layouts in turn: panel shown, hidden, resized while hidden, and shown
    // again. Each check starts from the layout just before its change, so the copy must be taken
    // before the resize or the trigger, never after it.
    void theLayoutFollowsTheWindowWithAndWithoutTheNotePanel() {
        open();
        m_main->resize(900, 640);
        // A resize may reach the window later than the call that asked for it, so the test waits
        // for the client area before it computes a layout from its size.
        QTRY_COMPARE(ui().clientArea()->width(), 900);
        checkLayout(reader::MainLayout(), true);
        QVERIFY(ui().txtNote()->isVisible());
        QVERIFY(m_main->action(reader::MenuItem::NoteWindow)->isChecked());

        auto before = m_main->layoutTwips();
        m_main->action(reader::MenuItem::NoteWindow)->trigger();
        QVERIFY(!m_home->store.SettingsRecord().ViewNote);
        QVERIFY(!m_main->action(reader::MenuItem::NoteWindow)->isChecked());
        checkLayout(before, false);
        // Hiding works in two ways that must agree: in the layout the left edge is moved to
        // kOutOfView, and the widgets themselves are made invisible.
        QCOMPARE(m_main->layoutTwips().txtNote.left, reader::kOutOfView);
        QCOMPARE(m_main->layoutTwips().cmdBar.left, reader::kOutOfView);
        QVERIFY(!ui().txtNote()->isVisible());
        QVERIFY(!ui().cmdBar()->isVisible());

        before = m_main->layoutTwips();
        m_main->resize(1100, 800);
        QTRY_COMPARE(ui().clientArea()->width(), 1100);
        // A resize while the panel is hidden must not bring it back, and must leave a layout from
        // which the next trigger can show it correctly at the new size.
        checkLayout(before, false);
        before = m_main->layoutTwips();
        m_main->action(reader::MenuItem::NoteWindow)->trigger();
        QVERIFY(m_main->action(reader::MenuItem::NoteWindow)->isChecked());
        checkLayout(before, true);
        QVERIFY(ui().txtNote()->isVisible());
    }

    // Neither minimising nor restoring may change the stored twips. The last check also lays the
    // form out again from that same layout, so a second pass at an unchanged size has to give the
    // same result.
    void minimisingAndRestoringKeepsTheLayout() {
        open();
        const auto before = m_main->layoutTwips();
        m_main->showMinimized();
        QTRY_VERIFY(m_main->isMinimized());
        QCOMPARE(m_main->layoutTwips(), before);
        m_main->showNormal();
        QTRY_VERIFY(!m_main->isMinimized());
        QCOMPARE(m_main->layoutTwips(), before);
        checkLayout(before, true);
    }

    void findYourNoteShowsThePanelFirst() {
        open();
        ui().choose(reader::MenuItem::NoteWindow);
        QVERIFY(!m_home->store.SettingsRecord().ViewNote);
        m_main->action(reader::MenuItem::FindYourNote)->trigger();
        QVERIFY(m_home->store.SettingsRecord().ViewNote);
        QVERIFY(m_main->action(reader::MenuItem::NoteWindow)->isChecked());
        QVERIFY(ui().txtNote()->isVisible());
        // The second call finds the panel already open. FindYourNote has to show it and not toggle
        // it, or every other use would hide the box that is needed.
        m_main->action(reader::MenuItem::FindYourNote)->trigger();
        QVERIFY(m_home->store.SettingsRecord().ViewNote);
        QVERIFY(ui().txtNote()->isVisible());
    }

    void theSplitterIsClampedWhenReleased_data() {
        QTest::addColumn<int>("dragPx");
        QTest::addColumn<bool>("toTop");
        QTest::newRow("very top") << -3000 << true;
        QTest::newRow("very bottom") << 3000 << false;
    }

    // Drags far past either end and expects the height to stop at a limit: 500 twips at the
    // bottom, and the height of famHidden less 500, rounded, at the top.
    void theSplitterIsClampedWhenReleased() {
        QFETCH(int, dragPx);
        QFETCH(bool, toTop);
        open();
        QPushButton* bar = ui().cmdBar();
        const QPoint grip(bar->width() / 2, bar->height() / 2);
        sendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        // The way is made in two halves, 1500 pixels each. Both moves name the same local point,
        // but its place on the screen is worked out anew each time, so the second starts from
        // wherever the bar has got to.
        sendMouse(bar, QEvent::MouseMove, grip + QPoint(0, dragPx / 2), Qt::NoButton, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, grip + QPoint(0, dragPx / 2), Qt::NoButton, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
        const double frame = m_main->layoutTwips().famHidden.height;
        const double expected = toTop ? std::lround(frame - 500) : 500;
        QCOMPARE(double(m_home->store.SettingsRecord().NoteHeight), expected);
        QCOMPARE(m_main->layoutTwips().txtNote.height, expected);
        checkLayout(reader::MainLayout(), true);
        // After a drag with the mouse the focus goes to the note. Moving the bar by keyboard
        // leaves it on the bar, so that the next key press still reaches it.
        QCOMPARE(QApplication::focusWidget(), ui().txtNote());
    }

    void theSplitterFollowsTheMouse() {
        open();
        QPushButton* bar = ui().cmdBar();
        const double top = m_main->layoutTwips().cmdBar.top;
        sendMouse(bar, QEvent::MouseButtonPress, QPoint(5, 0), Qt::LeftButton, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, QPoint(5, -20), Qt::NoButton, Qt::LeftButton);
        const double frame = m_main->layoutTwips().famHidden.height;
        // The 20 pixels of the move are 300 twips, 15 to a pixel, so the bar's top rises from top
        // to top - 300 and the note gains the same 300.
        QCOMPARE(double(m_home->store.SettingsRecord().NoteHeight), std::round(frame - 150 - (top - 300)));
        QCOMPARE(bar->y(), platform::twipsToPx(top - 300));
        // The bar has already moved with the pointer, so the release lands on the bar's own top
        // edge and must add nothing: the height stays the same as after the move.
        sendMouse(bar, QEvent::MouseButtonRelease, QPoint(5, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(double(m_home->store.SettingsRecord().NoteHeight), std::round(frame - 150 - (top - 300)));
    }

    // The two presses of Down after the first Up take the height from 850 to 550, which is 150 a
    // key. One more would give 400, and the height stops at 500 instead, the limit a drag to the
    // bottom meets too.
    void theSplitterMovesByKeyboard() {
        open();
        ui().cmdBar()->setFocus();
        QTest::keyClick(ui().cmdBar(), Qt::Key_Up);
        QCOMPARE(m_home->store.SettingsRecord().NoteHeight, qint16(850));
        QTest::keyClick(ui().cmdBar(), Qt::Key_Down);
        QTest::keyClick(ui().cmdBar(), Qt::Key_Down);
        QCOMPARE(m_home->store.SettingsRecord().NoteHeight, qint16(550));
        QTest::keyClick(ui().cmdBar(), Qt::Key_Down);
        QCOMPARE(m_home->store.SettingsRecord().NoteHeight, qint16(500));
        checkLayout(reader::MainLayout(), true);
        QCOMPARE(QApplication::focusWidget(), ui().cmdBar());
    }

    void theFontSizeItems() {
        open();
        // No item is checked at first, since the size the reader starts with is not one of the
        // five on offer.
        for (QAction* item : ui().menuArray(QStringLiteral("mnuFont"), 5))
            QVERIFY(!item->isChecked());
        const std::array<double, 5> sizes{10, 14, 17, 24, 30};
        // Goes from the largest to the smallest and then to the middle, so the size changes in
        // both directions. After each choice exactly one item is checked, and the page's words are
        // the same although they have been drawn again.
        for (int k : {4, 0, 2}) {
            ui().item(reader::MenuItem::FontSizeChoice, k)->trigger();
            QCOMPARE(m_home->store.SettingsRecord().FontSize, qint16(sizes[std::size_t(k)]));
            QCOMPARE(ui().txtMain()->font().pointSizeF(), sizes[std::size_t(k)]);
            QCOMPARE(ui().txtNote()->font().pointSizeF(), sizes[std::size_t(k)]);
            for (int i = 0; i < 5; ++i)
                QCOMPARE(ui().item(reader::MenuItem::FontSizeChoice, i)->isChecked(), i == k);
            QCOMPARE(platform::textbox::text(ui().txtMain()),
                     QStringLiteral("Alpha\r\n\r\nBeta\r\n\r\nGamma\r\n\r\nDelta\r\n\r\n"));
        }
    }

    void theSelectionStaysVisibleOnAnyColours() {
        open();
        // A selection swaps the two colours of the page: black on white is selected as white on
        // black. It can therefore be seen with any pair of colours that can be read at all. The
        // inactive group matters as well, because a word selected in the page must still show when
        // the focus is elsewhere.
        const QPalette palette = ui().txtMain()->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            QCOMPARE(palette.color(group, QPalette::Highlight), palette.color(group, QPalette::Text));
            QCOMPARE(palette.color(group, QPalette::HighlightedText), palette.color(group, QPalette::Base));
        }
    }
};

// The note panel: bound to the page's first section, written only when the reader
// changed it, and never lost.
class NoteTest final : public test::ReaderTest {
    Q_OBJECT

    using ReaderTest::open;
    // Shares its name with the base class's open, which stays callable through the
    // using-declaration above: the test of the blank note opens rows of its own.
    void open() { ReaderTest::open(notedBook()); }
    // Gives the line ends as platform::textbox::text reports them: a note stored with "\n" is read
    // back with "\n", and one that has been saved after an edit with "\r\n".
    QString note() const { return platform::textbox::text(ui().txtNote()); }
    // Appends at the end of the note through real key events, so the panel takes it for the
    // reader's own change. Nothing is in the file yet when this returns; the tests then move the
    // cursor, leave the window or close it to have the note written.
    void typeNote(const QString& text) {
        ui().txtNote()->setFocus();
        ui().txtNote()->moveCursor(QTextCursor::End);
        QTest::keyClicks(ui().txtNote(), text);
    }
    // Goes one section on, not one page. On the last section the cursor stays, but a pending note
    // is written all the same.
    void pressNext() { QTest::mouseClick(ui().datMainButton(2), Qt::LeftButton); }

private slots:
    void thePanelShowsTheFirstSectionsNote() {
        open();
        QCOMPARE(note(), QStringLiteral("old note"));
        pressNext();
        QCOMPARE(note(), QString());
        pressNext();
        QCOMPARE(note(), QStringLiteral("two\nlines"));
    }

    // Four rounds take in all four sections, each with the focus going into the panel and out
    // again and with the mouse over it, which puts a blank into an empty note. None of this counts
    // as a change by the reader: sections 2 and 4 must stay without a note, and the newline in
    // section 3 must not become "\r\n".
    void showingNotesNeverAltersThem() {
        open();
        const auto before = notesInFile(m_home->bookPath());
        for (int i = 0; i < 4; ++i) {
            ui().txtNote()->setFocus();
            QTest::mouseMove(ui().txtNote()->viewport(), QPoint(10, 10));
            ui().txtMain()->setFocus();
            pressNext();
        }
        m_main->close();
        QCOMPARE(notesInFile(m_home->bookPath()), before);
    }

    void aNoteIsWrittenWhenTheCursorLeavesTheSection() {
        open();
        pressNext();
        typeNote(QStringLiteral("first line"));
        QTest::keyClick(ui().txtNote(), Qt::Key_Return);
        QTest::keyClicks(ui().txtNote(), QStringLiteral("second"));
        // Still no note in the file: typing alone writes nothing. The next line moves the cursor,
        // and this is what saves the note, with the Return stored as "\r\n".
        QCOMPARE(notesInFile(m_home->bookPath())[1], std::nullopt);
        pressNext();
        QCOMPARE(notesInFile(m_home->bookPath())[1], QStringLiteral("first line\r\nsecond"));
        QCOMPARE(note(), QStringLiteral("two\nlines"));
    }

    void aNoteTypedSurvivesTheEndOfTheProgram() {
        open();
        typeNote(QStringLiteral(" and more"));
        pressNext();
        pressNext();
        typeNote(QStringLiteral("!")); // still pending when the window closes
        m_main->close();
        QCOMPARE(m_home->ends, 1);
        // The first window is destroyed before the second is loaded from the same state and store,
        // so what is found afterwards must have come from there or from the file.
        m_main.reset();

        // It opens again where it closed.
        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        // One typed character has the whole note written again, so the newline it was stored with
        // has become "\r\n" as well. The notes left alone keep theirs.
        QCOMPARE(note(), QStringLiteral("two\r\nlines!"));
        ui().cursor().moveFirst();
        QCOMPARE(note(), QStringLiteral("old note and more"));
    }

    void aNoteIsWrittenWhenAnotherWindowOfTheProgramComesForward() {
        open();
        typeNote(QStringLiteral("+"));
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        // Waits until the other window is really active. Only then has the reader's window lost
        // its place and written the note; the cursor has not moved.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(notesInFile(m_home->bookPath())[0], QStringLiteral("old note+"));
    }

    // The blank comes when the focus leaves the panel, not when the text is deleted: the box is
    // empty after Delete, holds " " after the focus goes to the page, and " " is what reaches the
    // file. An emptied note is thus stored differently from one never written, which has no value
    // at all.
    void anEmptiedNoteIsStoredAsOneBlank() {
        open();
        ui().txtNote()->setFocus();
        ui().txtNote()->selectAll();
        QTest::keyClick(ui().txtNote(), Qt::Key_Delete);
        QCOMPARE(ui().txtNote()->toPlainText(), QString());
        ui().txtMain()->setFocus();
        QCOMPARE(note(), QStringLiteral(" "));
        pressNext();
        QCOMPARE(notesInFile(m_home->bookPath())[0], QStringLiteral(" "));
    }

    // The blank that stands for "no note" goes as the reader writes: typed, pasted, or through an input method,
    // into a panel the mouse made blank or over a note stored as that blank.
    void theBlankForNoNoteGoesWhenTheReaderWrites_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("storedBlank");
        QTest::newRow("typed into an empty note") << QStringLiteral("typed") << false;
        QTest::newRow("typed over a stored blank") << QStringLiteral("typed") << true;
        QTest::newRow("pasted") << QStringLiteral("pasted") << false;
        QTest::newRow("input method") << QStringLiteral("input method") << false;
        QTest::newRow("pasted from the panel's menu") << QStringLiteral("menu") << false;
        QTest::newRow("dropped") << QStringLiteral("dropped") << false;
    }
    // Brings the caret behind the blank in section 2 and then writes "abc" in the way named by the
    // row. The result must be "abc" alone, with no blank before or after it, in the panel and in
    // the file.
    void theBlankForNoNoteGoesWhenTheReaderWrites() {
        QFETCH(QString, how);
        QFETCH(bool, storedBlank);
        std::vector<data::Section> rows = notedBook();
        if (storedBlank)
            rows[1].note = QStringLiteral(" ");
        open(rows);
        pressNext(); // section 2
        QPlainTextEdit* panel = ui().txtNote();
        QWidget* area = panel->viewport();
        // Over the panel, then a click at the end of its first line: the caret stands after the blank.
        sendMouse(area, QEvent::MouseMove, QPoint(area->width() - 5, 5), Qt::NoButton, Qt::NoButton);
        // For a section without a note, the blank has been put there by the mouse move just sent.
        // With storedBlank it was already in the book. From here on both cases look the same.
        QCOMPARE(note(), QStringLiteral(" "));
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 5, 5));
        QCOMPARE(panel->textCursor().position(), 1);
        if (how == QLatin1String("typed")) {
            QTest::keyClicks(panel, QStringLiteral("abc"));
        } else if (how == QLatin1String("pasted")) {
            QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
            QTest::keyClick(panel, Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("menu")) {
            QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
            // createStandardContextMenu() hands the menu over to the caller, so the unique_ptr
            // deletes it. Its paste entry is found by the object name Qt gives it, which does not
            // change with the language as its caption does.
            const std::unique_ptr<QMenu> menu(panel->createStandardContextMenu());
            auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
            QVERIFY(paste);
            paste->trigger();
        } else if (how == QLatin1String("dropped")) {
            QMimeData dragged;
            dragged.setText(QStringLiteral("abc"));
            // Before the blank, at the start of the line.
            const QPoint at(1, 5);
            // A drop is the end of a sequence: the area has to accept the drag on entering and be
            // told of the move before a drop means anything to it. The mime data is owned here and
            // outlives all three events.
            QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, {});
            QApplication::sendEvent(area, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, {});
            QApplication::sendEvent(area, &move);
            QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, {});
            QApplication::sendEvent(area, &drop);
        } else {
            // An input method commits its text in an event of its own and presses no key, so a
            // handler for key presses alone would miss it and leave the blank in place.
            QInputMethodEvent composed;
            composed.setCommitString(QStringLiteral("abc"));
            QApplication::sendEvent(panel, &composed);
        }
        QCOMPARE(note(), QStringLiteral("abc"));
        pressNext();
        QCOMPARE(notesInFile(m_home->bookPath())[1], QStringLiteral("abc"));
    }

    void aFailedSaveIsToldForEveryNoteThatFails() {
#ifndef Q_OS_UNIX
        QSKIP("the full disk is a file-size limit");
#else
        open();
        // A disk that fills, is freed and fills again: while "full", no file of this
        // process can be written past its first bytes (a file-size limit, SIGXFSZ ignored).
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is changed. An ordinary process cannot raise its hard limit again
        // once it has been lowered, so touching that one would leave the disk "full" for good.
        const auto diskFull = [](bool full) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = full ? 512 : limit.rlim_max;
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        };
        QVERIFY(diskFull(true));
        // The limit holds for the whole process, and a failing check returns from the test at
        // once. Without the guard, later tests could not write their books.
        const auto freed = qScopeGuard([&] { diskFull(false); });
        const auto told = [this] { return m_services.messages->shown.size(); };
        typeNote(QStringLiteral(" one"));
        // The cursor moves on to section 2 although the save fails. The note is kept as pending
        // and tried again at each later move.
        pressNext();
        QCOMPARE(told(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Exclamation);
        QVERIFY(m_services.messages->shown[0].text.startsWith(
            QStringLiteral("Your note could not be saved in the book %1: the disk is full.\r\n\r\nYou can "
                           "go on reading. What you typed stays in the note panel")
                .arg(u'"' + QDir::toNativeSeparators(m_home->bookPath()) + u'"')));
        pressNext(); // tried again and failing again: told already
        QCOMPARE(told(), std::size_t(1));

        QVERIFY(diskFull(false));
        // With room on the disk again, the move from section 3 to 4 also writes the note left over
        // from section 1. No box is shown for a save that succeeds.
        pressNext();
        QCOMPARE(notesInFile(m_home->bookPath())[0], QStringLiteral("old note one"));
        QCOMPARE(told(), std::size_t(1));

        QVERIFY(diskFull(true));
        typeNote(QStringLiteral("two"));
        QTest::mouseClick(ui().datMainButton(1), Qt::LeftButton);
        // The failure of another note is told anew. Being silent about repeats applies to the same
        // note only.
        QCOMPARE(told(), std::size_t(2));
        QCOMPARE(notesInFile(m_home->bookPath())[3], std::nullopt);
        pressNext();
        // The panel shows the text still waiting to be saved, not what the file holds, where
        // section 4 has no note yet.
        QCOMPARE(note(), QStringLiteral("two"));
        QVERIFY(diskFull(false));
        pressNext();
        QCOMPARE(notesInFile(m_home->bookPath())[3], QStringLiteral("two"));
        QCOMPARE(told(), std::size_t(2));
#endif
    }

    void aNoteAnotherProgramChangedIsNotWrittenOverUnasked_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("savedBefore"); // what the reader saved on the section before the other wrote
        QTest::addColumn<QString>("kept");
        QTest::newRow("Yes saves the reader's note") << int(platform::Answer::Yes) << ""
                                                     << "old note, mine";
        QTest::newRow("No keeps the other one") << int(platform::Answer::No) << ""
                                                << "theirs";
        // The page is read again after that save; the reader still sees their own note.
        QTest::newRow("No, after a note of the reader's was saved") << int(platform::Answer::No) << ", first"
                                                                    << "theirs";
    }

    void aNoteAnotherProgramChangedIsNotWrittenOverUnasked() {
        QFETCH(int, answer);
        QFETCH(QString, savedBefore);
        QFETCH(QString, kept);
        open();
        // The service takes ownership of the object, so a plain pointer is kept from before the
        // move to read what was recorded. It is good for as long as this service stays installed.
        auto messages = std::make_unique<PanelWatchingMessages>(std::deque{platform::Answer(answer)});
        PanelWatchingMessages* asked = messages.get();
        platform::services().messages = std::move(messages);
        if (!savedBefore.isEmpty()) {
            // Saved as the window loses the keys; the reader stays on the section.
            typeNote(savedBefore);
            // Saves without moving the cursor, so the section and its panel stay while the
            // program's idea of the stored note has to be brought up to date. Were it not, the
            // reader's own save would later look like a change by someone else.
            QVERIFY(ui().cursor().flushNote());
            QCOMPARE(notesInFile(m_home->bookPath())[0], QStringLiteral("old note") + savedBefore);
        }
        // A second copy of the program, say, writes the note the reader is looking at.
        const auto other = *data::Book::open(m_home->bookPath());
        const data::Book::Key first = *other->first();
        // The last argument is the note the writer believes to be stored. It has just been read
        // through the same book, so the write goes through as Written. The reader's window knows
        // nothing of it and still counts on the older text.
        QCOMPARE(*other->writeNote(first, QStringLiteral("theirs"), other->read(first)->note),
                 data::NoteWrite::Written);
        typeNote(QStringLiteral(", mine"));
        pressNext();

        // Leaving the section finds that the stored note is no longer the one shown, and asks once
        // instead of writing.
        QCOMPARE(asked->shown.size(), std::size_t(1));
        QCOMPARE(asked->shown[0].icon, platform::Icon::Question);
        QCOMPARE(asked->shown[0].buttons, platform::Buttons::YesNo);
        QCOMPARE(asked->shown[0].title, QStringLiteral("The Velmoran"));
        QCOMPARE(asked->shown[0].text,
                 QStringLiteral("Another program changed the note on the section with ID 1 in the book %1 after it "
                                "was shown here. The book now holds:\r\n\r\ntheirs\r\n\r\nSave your note in its "
                                "place? If you answer No, the note in the book is kept and what you typed is given up.")
                     .arg(u'"' + QDir::toNativeSeparators(m_home->bookPath()) + u'"'));
        // The typed text has to be in the panel while the question is up, since the reader decides
        // between the two. In the third row it is "old note, first, mine".
        QCOMPARE(asked->panel[0], QStringLiteral("old note") + savedBefore + QStringLiteral(", mine"));
        QCOMPARE(notesInFile(m_home->bookPath())[0], kept);
        QTest::mouseClick(ui().datMainButton(0), Qt::LeftButton);
        // Coming back reads the note that was chosen, and the second count shows that the question
        // is settled and not asked again.
        QCOMPARE(note(), kept);
        QCOMPARE(asked->shown.size(), std::size_t(1));
    }

    // SQLite refuses to write to a view that has no INSTEAD OF trigger, so reading works and each
    // save fails for good, unlike a full disk that may be freed. The reader is told once, keeps
    // the note in the panel, and has to agree before the program ends without it.
    void aBookThatRefusesNotesIsToldOnce() {
        // A book whose tblMain is a view: the sections read, the notes cannot be written.
        const QString path = m_home->bookPath();
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE rows (ID INTEGER, page INTEGER, roman TEXT, body TEXT, note TEXT);"
                              "INSERT INTO rows VALUES (1, 1, 'I', 'Alpha', NULL), (2, 1, 'II', 'Beta', NULL),"
                              " (3, 2, 'III', 'Gamma', NULL);"
                              "CREATE VIEW tblMain AS SELECT * FROM rows;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Closed before the window is loaded, so that the program opens a finished book and not
        // one that is still held by this connection.
        sqlite3_close(db);
        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        typeNote(QStringLiteral("kept"));
        pressNext();
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown.front().icon, platform::Icon::Exclamation);
        QVERIFY(m_services.messages->shown.front().text.contains(QStringLiteral("velmo.mdb")));
        // Two more moves try the note again and fail without a second box. Back on section 1 the
        // panel still shows "kept", although the file has never held it.
        pressNext();
        QTest::mouseClick(ui().datMainButton(0), Qt::LeftButton);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(note(), QStringLiteral("kept"));
        QVERIFY(platform::textbox::text(ui().txtMain()).startsWith(QStringLiteral("Alpha")));

        // Closing asks before the note is given up; No keeps the program and the note.
        m_services.messages->answers.push_back(platform::Answer::No);
        // No has to stop the close altogether: ends stays 0, the window remains visible and the
        // note is still there. The second close, answered with Yes, asks again and then ends the
        // program once.
        m_main->close();
        QCOMPARE(m_services.messages->shown.size(), std::size_t(2));
        QCOMPARE(m_services.messages->shown[1].icon, platform::Icon::Question);
        QCOMPARE(m_services.messages->shown[1].buttons, platform::Buttons::YesNo);
        QVERIFY(m_services.messages->shown[1].text.endsWith(
            QStringLiteral("End the program anyway? What you typed in the note panel will be lost.")));
        QCOMPARE(m_home->ends, 0);
        QVERIFY(m_main->isVisible());
        QCOMPARE(note(), QStringLiteral("kept"));
        m_services.messages->answers.push_back(platform::Answer::Yes);
        m_main->close();
        QCOMPARE(m_home->ends, 1);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(3));
    }
};

// Keys: the clipboard keys, the access keys the menu bar shares with buttons, and Tab.
class KeyboardTest final : public test::ReaderTest {
    Q_OBJECT

    void open() { ReaderTest::open(notedBook()); }

private slots:
    // Ctrl+C and Ctrl+X are also keys of menu items, so the focused box must take them before the
    // menu does. Cutting "old " from "old note" leaves "note", and the counts of 0 show that
    // neither Copy nor Exit was triggered.
    void ctrlXCutsFromANoteAndEndsNothing() {
        open();
        QSignalSpy exits(m_main->action(reader::MenuItem::Exit), &QAction::triggered);
        QSignalSpy copies(m_main->action(reader::MenuItem::Copy), &QAction::triggered);
        ui().txtNote()->setFocus();
        platform::textbox::select(ui().txtNote(), 0, 4);
        QTest::keyClick(ui().txtNote(), Qt::Key_C, Qt::ControlModifier);
        // A box the reader writes in copies to the system clipboard itself. The menu's Copy is
        // seen in other tests through m_services.clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("old "));
        QTest::keyClick(ui().txtNote(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(platform::textbox::text(ui().txtNote()), QStringLiteral("note"));
        QCOMPARE(exits.count(), 0);
        QCOMPARE(copies.count(), 0);
        QCOMPARE(m_home->ends, 0);
        QVERIFY(m_main->isVisible());

        ui().txtFind()->setFocus();
        ui().txtFind()->setText(QStringLiteral("word"));
        ui().txtFind()->selectAll();
        QTest::keyClick(ui().txtFind(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(ui().txtFind()->text(), QString());
        QCOMPARE(exits.count(), 0);
    }

    // The same key does two things, by focus: in the find box and the note it selects everything,
    // in the page it adds a bookmark and selects nothing.
    void ctrlASelectsAllWhereTheReaderWritesAndAddsABookmarkElsewhere() {
        open();
        QSignalSpy adds(m_main->action(reader::MenuItem::AddBookmark), &QAction::triggered);
        ui().txtFind()->setText(QStringLiteral("two words"));
        ui().txtFind()->setFocus();
        QTest::keyClick(ui().txtFind(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(ui().txtFind()->selectedText(), QStringLiteral("two words"));
        ui().txtNote()->setFocus();
        ui().txtNote()->moveCursor(QTextCursor::End);
        QTest::keyClick(ui().txtNote(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(platform::textbox::selText(ui().txtNote()), QStringLiteral("old note"));
        QCOMPARE(adds.count(), 0);

        ui().txtMain()->setFocus();
        QTest::keyClick(ui().txtMain(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(adds.count(), 1);
        QCOMPARE(platform::textbox::selLength(ui().txtMain()), 0);
    }

    // Some platforms use Ctrl+Y for Redo in text boxes. Here the menu must win over the box, the
    // opposite of Ctrl+X, C and A; the count of 2 is one for each box.
    void ctrlYReachesItsMenuFromTheBoxesTheReaderWritesIn() {
        open();
        QSignalSpy noteSearches(m_main->action(reader::MenuItem::FindYourNote), &QAction::triggered);
        for (QWidget* box : {static_cast<QWidget*>(ui().txtFind()), static_cast<QWidget*>(ui().txtNote())}) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
        }
        QCOMPARE(noteSearches.count(), 2);
    }

    void ctrlCInThePageIsTheMenusCopy() {
        open();
        QSignalSpy copies(m_main->action(reader::MenuItem::Copy), &QAction::triggered);
        ui().txtMain()->setFocus();
        platform::textbox::select(ui().txtMain(), 0, 5);
        QTest::keyClick(ui().txtMain(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copies.count(), 1);
    }

    // The page refuses every change but has to keep its caret and selection, so each key that
    // could write is tried first, and copying and selecting by keyboard after it.
    void thePageTakesNoTypingButSelectsAndCopiesTheBooksWords() {
        open();
        const QString page = platform::textbox::text(ui().txtMain());
        QCOMPARE(page, QStringLiteral("Alpha\r\n\r\nBeta\r\n\r\nGamma\r\n\r\nDelta\r\n\r\n"));
        // As after a find: the focus in the page, the word selected.
        ui().txtFind()->setText(QStringLiteral("beta"));
        // Drawing the page with a word in the find box selects its first match, whatever the case:
        // "beta" selects "Beta".
        m_main->WriteTextToScreen();
        QCOMPARE(QApplication::focusWidget(), ui().txtMain());
        // Filled first, so that a paste key which did get through would visibly change the page.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClicks(ui().txtMain(), QStringLiteral("darkness"));
        for (const auto& [key, modifiers] :
             std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Return, {}},
                                                                              {Qt::Key_Backspace, {}},
                                                                              {Qt::Key_Delete, {}},
                                                                              {Qt::Key_V, Qt::ControlModifier},
                                                                              {Qt::Key_Insert, Qt::ShiftModifier}})
            QTest::keyClick(ui().txtMain(), key, modifiers);
        QCOMPARE(platform::textbox::text(ui().txtMain()), page);
        QCOMPARE(ui().txtMain()->toPlainText(), QStringLiteral("Alpha\n\nBeta\n\nGamma\n\nDelta\n\n"));
        // That "Beta" is copied shows that the refused keys have not moved the caret or dropped
        // the selection either.
        m_main->action(reader::MenuItem::Copy)->trigger();
        QCOMPARE(m_services.clipboard->text, QStringLiteral("Beta"));

        // The caret still walks and selects by keyboard.
        QTest::keyClick(ui().txtMain(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(ui().txtMain(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(platform::textbox::selText(ui().txtMain()), QStringLiteral("Alpha"));
        QTest::keyClick(ui().txtMain(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(m_services.clipboard->text, QStringLiteral("Alpha"));

        m_main->action(reader::MenuItem::TempWindow)->trigger();
        auto* copy = m_main->findChild<QPlainTextEdit*>(QStringLiteral("txtTempWindow"));
        QVERIFY(copy);
        QCOMPARE(platform::textbox::text(copy), page);
    }

    void theMenuBarKeepsItsAccessKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("menu");
        QTest::newRow("Alt+F File, not First") << int(Qt::Key_F) << 0;
        QTest::newRow("Alt+H Help, not Headers") << int(Qt::Key_H) << 5;
    }

    // The File menu shares its letter with the First button and Help with Headers. A key claimed
    // by both would otherwise be ambiguous, so the test wants the menu open and no click on either
    // button.
    void theMenuBarKeepsItsAccessKeys() {
        QFETCH(int, key);
        QFETCH(int, menu);
        open();
        QSignalSpy first(ui().cmdFind(2), &QPushButton::clicked);
        QSignalSpy headers(ui().cmdGoTo(), &QPushButton::clicked);
        ui().txtMain()->setFocus();
        QTest::keyClick(ui().txtMain(), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(ui().mnuMain(menu)->isVisible());
        QCOMPARE(first.count(), 0);
        QCOMPARE(headers.count(), 0);
        // An open menu takes the keyboard and mouse for itself, so it is closed before the test
        // ends.
        QTest::keyClick(ui().mnuMain(menu), Qt::Key_Escape);
        QTRY_VERIFY(!ui().mnuMain(menu)->isVisible());
    }

    // N and U are not access letters of any title in the menu bar, so these keys go to the
    // buttons. A button pressed by its access key may report the click a little later, hence the
    // waiting checks.
    void theOtherButtonsAnswerTheirAccessKeys() {
        open();
        QSignalSpy next(ui().cmdFind(0), &QPushButton::clicked);
        QSignalSpy query(ui().cmdQuery(1), &QPushButton::clicked);
        ui().txtMain()->setFocus();
        QTest::keyClick(ui().txtMain(), Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(next.count(), 1);
        QTest::keyClick(ui().txtMain(), Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(query.count(), 1);
    }

    void tabWalksTheFramesInOrder() {
        open();
        ui().txtFind()->setFocus();
        // The list begins after the find box and ends with it, so it is one full round. It follows
        // the places on the screen, with Previous, cmdFind(1), before Next. The two options take a
        // single stop between them. The last step also shows that Tab leaves the note and types no
        // tab character into it.
        const QList<QWidget*> expected{
            ui().cmdFind(1),       ui().cmdFind(0),       ui().cmdFind(2),       ui().cmdFind(3),       ui().optFind(0),
            ui().datMainButton(0), ui().datMainButton(1), ui().datMainButton(2), ui().datMainButton(3), ui().hsbMain(),
            ui().cmdQuery(0),      ui().cmdQuery(1),      ui().cmbGoto(),        ui().cmdGoTo(),        ui().txtMain(),
            ui().cmdBar(),         ui().txtNote(),        ui().txtFind()};
        for (QWidget* widget : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), widget);
        }
        // With the panel hidden, Tab never lands in a box the reader cannot see.
        ui().choose(reader::MenuItem::NoteWindow);
        ui().cmdGoTo()->setFocus();
        QTest::keyClick(ui().cmdGoTo(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ui().txtMain());
        // With the panel hidden, both the bar and the note are passed over, so Tab goes from the
        // page straight to the find box.
        QTest::keyClick(ui().txtMain(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ui().txtFind());
    }

    // The ring is a separate QFocusFrame and has to follow the focus both ways: shown around
    // hsbMain when Tab arrives from the button before it, and gone once Tab has moved on to the
    // Query button.
    void theScrollBarShowsWhenItHasTheFocus() {
        open();
        auto* ring = m_main->findChild<QFocusFrame*>(QStringLiteral("hsbMainFocus"));
        QVERIFY(ring);
        QVERIFY(!ring->isVisible());
        ui().datMainButton(3)->setFocus();
        QTest::keyClick(ui().datMainButton(3), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ui().hsbMain());
        QVERIFY(ring->isVisible());
        QCOMPARE(ring->widget(), ui().hsbMain());
        QTest::keyClick(ui().hsbMain(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ui().cmdQuery(0));
        QVERIFY(!ring->isVisible());
    }

    void theFindBoxComesFirst() {
        open();
        QCOMPARE(QApplication::focusWidget(), ui().txtFind());
    }
};

// The three classes use Q_OBJECT inside a source file, so moc's output has to be included after
// their definitions. Without it their meta-objects, through which QtTest finds the slots to run,
// would be missing from the build.
VELMO_TEST(WindowTest)
VELMO_TEST(NoteTest)
VELMO_TEST(KeyboardTest)
#include "tst_window.moc"
