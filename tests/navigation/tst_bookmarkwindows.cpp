// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookmarkMenu.h"
#include "data/finding/BookCursor.h"
#include "navigation/Bookmarks.h"
#include "navigation/NavigationActions.h"
#include "navigation/frmAddBookMark.h"
#include "navigation/frmBookMark.h"
#include "settings/Settings.h"
#include "support/FakeReader.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <array>

using namespace velmo;
using velmo::test::BookmarkMenu;

namespace {
// Entry i belongs to the section with ID 101 + i on page 27 + i, so "XV" at index 3 is section 104
// on page 30. The tests below count on this.
const QStringList kRomans{QStringLiteral("XII"),   QStringLiteral("XIII"), QString(),
                          QStringLiteral("XV"),    QStringLiteral("XVI"),  QStringLiteral("XVII"),
                          QStringLiteral("XVIII"), QStringLiteral("XIX"),  QStringLiteral("XX"),
                          QStringLiteral("XXI")};

// Ten sections, one a page from 27 on; the third has no roman at all.
std::vector<data::Section> bookmarkBook() {
    std::vector<data::Section> rows;
    for (int i = 0; i < 10; ++i) {
        data::Section row =
            test::section(101 + i, 27 + i, kRomans[i], QStringLiteral("Body of section %1.").arg(i + 1));
        // The empty entry in kRomans only fills the place; the section must have no roman at all,
        // not an empty one.
        if (i == 2)
            row.roman.reset();
        rows.push_back(row);
    }
    return rows;
}

// Gives -1 when there is no current section or it has no ID; no section of the test book has that
// number.
qint64 currentId(const session::ReaderWindow& reader) {
    const data::Section* row = reader.currentSection();
    return row && row->id ? *row->id : -1;
}

// Builds the menu afresh from the store and returns the captions a user would see. Items 3 to 11
// stand for slots 0 to 8, so item number is slot plus 3.
QStringList visibleItems(const settings::Store& store) {
    const BookmarkMenu menu(store);
    QStringList items;
    for (int i = 3; i <= 11; ++i) {
        if (menu.items[std::size_t(i)]->isVisible())
            items << menu.items[std::size_t(i)]->text();
    }
    return items;
}
} // namespace

// The Add and Edit windows and the bookmark items.
class BookmarkWindowsTest final : public test::FakeReaderTest {
    Q_OBJECT

private slots:
    // QtTest calls only the init of the derived class, so the base's has to be called by hand, and
    // before the book is opened. Each test then starts on the first section, ID 101.
    void init() {
        test::FakeReaderTest::init();
        open(bookmarkBook());
    }
    // Hides the base's cleanup in the same way, so it must pass the call on.
    void cleanup() { test::FakeReaderTest::cleanup(); }

    // First Ok with nothing typed, which is refused, then Ok with a description after the reader
    // has moved to another section.
    void addNamesTheSectionAndRefusesAnEmptyDescription() {
        // The window deletes itself once closed. A QPointer turns null at that moment, where a
        // plain pointer would dangle.
        QPointer<navigation::frmAddBookMark> add = openAdd();
        QVERIFY(add);
        QCOMPARE(add->windowTitle(), QStringLiteral("Add BookMark to Section: XII, page 27"));
        // Button 0 is Ok; button 1, used further down, closes the window without storing.
        QTest::mouseClick(add->cmdAddBookMark[0], Qt::LeftButton);
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Information);
        QCOMPARE(m_services.messages->shown[0].title, QStringLiteral("The Velmoran"));
        QCOMPARE(m_services.messages->shown[0].text,
                 QStringLiteral("Please enter a description for this section's bookmark."));
        // The refusal leaves the window open for another try, and nothing has reached the store.
        QVERIFY(add && add->isVisible());
        QVERIFY(visibleItems(m_home->store).isEmpty());

        // The bookmark is of the section current at Ok, not the one in the caption.
        goToSection(104);
        QTest::keyClicks(add->txtAddBookMark, QStringLiteral("  Moved on  "));
        // Return in the text field does the same as Ok. The blanks typed around the description
        // are dropped before it is stored.
        QTest::keyClick(add->txtAddBookMark, Qt::Key_Return);
        // Deletion may wait for the event loop, so the check is repeated until the pointer is null
        // instead of being made once.
        QTRY_VERIFY(add.isNull());
        QCOMPARE(navigation::slot(m_home->store, 0),
                 (navigation::Bookmark{QStringLiteral("Moved on"), QStringLiteral("XV"), QStringLiteral("30"),
                                       QStringLiteral("104")}));
        // The refused attempt must not have been reported as a change; only the stored one counts.
        QCOMPARE(m_reader->bookmarkChanges, 1);
        QCOMPARE(visibleItems(m_home->store), QStringList{QStringLiteral("XV Moved on")});
    }

    // Fills all nine usable slots, follows each menu item to its section, then tries to add one
    // more.
    void everyItemGoesToItsSectionAndATenthIsRefused() {
        for (int i = 0; i < 9; ++i) {
            goToSection(101 + i);
            addBookmark(QStringLiteral("mark %1").arg(i + 1));
        }
        QStringList expected;
        for (int i = 0; i < 9; ++i)
            expected << kRomans[i] + QStringLiteral(" mark %1").arg(i + 1);
        // The section without a roman is kept as one blank, so its caption starts with two.
        expected[2] = QStringLiteral("  mark 3");
        QCOMPARE(visibleItems(m_home->store), expected);

        // Section 110 has no bookmark, and the loop goes from the last mark to the first, so every
        // item must really move the reader to pass.
        goToSection(110);
        for (int i = 8; i >= 0; --i) {
            // Slot i is menu item 3 + i and was made on section 101 + i.
            navigation::runBookmarkMenuItem(*m_reader, 3 + i);
            QCOMPARE(currentId(*m_reader), qint64(101 + i));
            QVERIFY(m_reader->pageText().startsWith(QStringLiteral("Body of section %1.").arg(i + 1)));
        }
        // No message so far, so the single one counted below can only come from the tenth
        // bookmark.
        QVERIFY(m_services.messages->shown.empty());

        QPointer<navigation::frmAddBookMark> add = openAdd();
        QTest::keyClicks(add->txtAddBookMark, QStringLiteral("tenth"));
        QTest::mouseClick(add->cmdAddBookMark[0], Qt::LeftButton);
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Information);
        QCOMPARE(
            m_services.messages->shown[0].text,
            QStringLiteral("There are no more free spaces for your bookmarks. Use the BOOKMARK menu to delete one."));
        // As with an empty description, the refusal keeps the window and its text.
        QVERIFY(add && add->isVisible());
        // Slot 9 exists in the store but must not serve as a spare.
        QVERIFY(m_home->store.BookMarks[9].text.isEmpty());
        QVERIFY(m_home->store.BookMarks[9].id.isEmpty());
        QTest::mouseClick(add->cmdAddBookMark[1], Qt::LeftButton);
        QTRY_VERIFY(add.isNull());
        QCOMPARE(visibleItems(m_home->store).size(), qsizetype(9));
    }

    // Blanks alone are accepted where an empty field is refused. They are trimmed to an empty
    // description, so the bookmark is out of the menu but can still be found in the Edit window
    // through its ID.
    void aBlankDescriptionIsListedEmptyAndRemovedByOk() {
        addBookmark(QStringLiteral("   "));
        QCOMPARE(m_home->store.BookMarks[0].text, QString());
        QCOMPARE(m_home->store.BookMarks[0].id, QStringLiteral("101"));
        QVERIFY(visibleItems(m_home->store).isEmpty());

        QPointer<navigation::frmBookMark> edit = openEdit();
        QVERIFY(edit);
        // The Edit window announces when there is nothing to edit. Silence here shows that a
        // bookmark without a description still counts as one.
        QVERIFY(m_services.messages->shown.empty());
        QVERIFY(edit->txtBookmark[0]->isVisible());
        QCOMPARE(edit->txtBookmark[0]->text(), QString());
        QCOMPARE(edit->lblSection[0]->text(), QStringLiteral("XII"));
        QCOMPARE(edit->Label1[0]->text(), QStringLiteral("27"));
        // Only listed slots get a visible row, and slot 1 is empty.
        QVERIFY(!edit->txtBookmark[1]->isVisible());
        // Ok keeps only rows with a description, so this one is removed without the user having
        // cleared it.
        QTest::mouseClick(edit->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(navigation::slot(m_home->store, 0),
                 (navigation::Bookmark{QString(), QString(), QString(), QStringLiteral("-1")}));
    }

    // The marks are on sections 104 to 106, pages 30 to 32. With the middle one gone, "mark 3"
    // must move from slot 1's neighbour, slot 2, into slot 1.
    void clearingTheMiddleOfThreePacksTheOthers() {
        for (int i = 0; i < 3; ++i) {
            goToSection(104 + i);
            addBookmark(QStringLiteral("mark %1").arg(i + 1));
        }
        QPointer<navigation::frmBookMark> edit = openEdit();
        QVERIFY(edit);
        QCOMPARE(edit->windowTitle(), QStringLiteral("Bookmarks"));
        // Clearing a row empties and hides it in the window only; the store follows at Ok.
        QTest::mouseClick(edit->cmdClear[1], Qt::LeftButton);
        QVERIFY(!edit->txtBookmark[1]->isVisible());
        QVERIFY(!edit->cmdClear[1]->isVisible());
        QCOMPARE(edit->lblSection[1]->text(), QString());
        // Nothing changes before Ok.
        QCOMPARE(m_home->store.BookMarks[1].text, QStringLiteral("mark 2"));
        // The three additions were already counted, so Ok is measured against this value. It must
        // report one change for the whole edit, not one for each slot.
        const int changes = m_reader->bookmarkChanges;
        QTest::mouseClick(edit->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(m_reader->bookmarkChanges, changes + 1);

        QCOMPARE(navigation::slot(m_home->store, 0),
                 (navigation::Bookmark{QStringLiteral("mark 1"), QStringLiteral("XV"), QStringLiteral("30"),
                                       QStringLiteral("104")}));
        QCOMPARE(navigation::slot(m_home->store, 1),
                 (navigation::Bookmark{QStringLiteral("mark 3"), QStringLiteral("XVII"), QStringLiteral("32"),
                                       QStringLiteral("106")}));
        // The slot that "mark 3" left must be cleared, or the bookmark would appear twice.
        QCOMPARE(navigation::slot(m_home->store, 2).id, QStringLiteral("-1"));
        QCOMPARE(visibleItems(m_home->store),
                 (QStringList{QStringLiteral("XV mark 1"), QStringLiteral("XVII mark 3")}));
        // Item 4 is slot 1, now "mark 3", and item 5 is slot 2, now cleared.
        QVERIFY(BookmarkMenu(m_home->store).items[4]->isVisible());
        QVERIFY(!BookmarkMenu(m_home->store).items[5]->isVisible());
        // The item must follow the moved bookmark: it leads to 106, not to 105 as before the edit.
        navigation::runBookmarkMenuItem(*m_reader, 4);
        QCOMPARE(currentId(*m_reader), qint64(106));
    }

    // Three ways out that must store nothing: button 0 of the Edit window, Esc, and the close box
    // of the Add window.
    void cancelAfterClearKeepsEverything() {
        addBookmark(QStringLiteral("kept"));
        // A copy by value, compared as a whole later, so a change to any field of a usable slot
        // would be noticed.
        const navigation::BookmarkRows before = navigation::usableSlots(m_home->store);
        QPointer<navigation::frmBookMark> edit = openEdit();
        QTest::mouseClick(edit->cmdClear[0], Qt::LeftButton);
        QTest::mouseClick(edit->cmdBookmark[0], Qt::LeftButton);
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(navigation::usableSlots(m_home->store), before);
        QCOMPARE(visibleItems(m_home->store), QStringList{QStringLiteral("XII kept")});

        // Esc in the Edit window and the Add window's close box change nothing either.
        edit = openEdit();
        // A row is cleared again first, so that Esc has something to throw away.
        QTest::mouseClick(edit->cmdClear[0], Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_VERIFY(edit.isNull());
        QPointer<navigation::frmAddBookMark> add = openAdd();
        QTest::keyClicks(add->txtAddBookMark, QStringLiteral("not stored"));
        QVERIFY(add->close());
        QTRY_VERIFY(add.isNull());
        QCOMPARE(navigation::usableSlots(m_home->store), before);
    }

    // Emptying the first row removes its bookmark, and the renamed second one moves up to slot 0
    // with its own section, page and ID.
    void editedDescriptionsReplaceAndEmptiedOnesRemove() {
        addBookmark(QStringLiteral("first"));
        goToSection(102);
        addBookmark(QStringLiteral("second"));
        QPointer<navigation::frmBookMark> edit = openEdit();
        edit->txtBookmark[0]->clear();
        // The old text is selected so that typing replaces it instead of adding to it.
        edit->txtBookmark[1]->selectAll();
        QTest::keyClicks(edit->txtBookmark[1], QStringLiteral(" renamed "));
        QTest::keyClick(edit->txtBookmark[1], Qt::Key_Return);
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(navigation::slot(m_home->store, 0),
                 (navigation::Bookmark{QStringLiteral(" renamed "), QStringLiteral("XIII"), QStringLiteral("28"),
                                       QStringLiteral("102")}));
        // Only one bookmark is left, so the slot it came from is cleared.
        QCOMPARE(navigation::slot(m_home->store, 1).id, QStringLiteral("-1"));
        // Unlike the Add window, the Edit window keeps blanks around a description. The caption
        // therefore has two after the roman: the separator and the one typed.
        QCOMPARE(visibleItems(m_home->store), QStringList{QStringLiteral("XIII  renamed ")});
    }

    // With no bookmark stored, the message comes first, yet the window still opens, with all nine
    // rows hidden.
    void anEmptyEditWindowSaysSo() {
        QPointer<navigation::frmBookMark> edit = openEdit();
        QVERIFY(edit);
        QCOMPARE(m_services.messages->shown.size(), size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Information);
        QCOMPARE(m_services.messages->shown[0].title, QStringLiteral("The Velmoran"));
        QCOMPARE(m_services.messages->shown[0].text,
                 QStringLiteral(" There are no Bookmarks to edit/remove. Please add at least one."));
        QVERIFY(edit->isVisible());
        for (int i = 0; i < 9; ++i) {
            QVERIFY(!edit->txtBookmark[i]->isVisible());
            QVERIFY(!edit->cmdClear[i]->isVisible());
        }
        QVERIFY(edit->close());
        QTRY_VERIFY(edit.isNull());
    }

    // The Edit window shows the bookmarks as they were when it opened. Its Ok must add the one
    // stored since then behind its own rows, not write over it.
    void aBookmarkAddedWhileTheEditWindowIsOpenIsKept() {
        addBookmark(QStringLiteral("old"));
        QPointer<navigation::frmBookMark> edit = openEdit();
        QVERIFY(edit);
        // Section 105 is XVI on page 31, the values expected in slot 1 below.
        goToSection(105);
        addBookmark(QStringLiteral("new"));
        edit->activateWindow();
        QTest::mouseClick(edit->cmdBookmark[1], Qt::LeftButton);
        QTRY_VERIFY(edit.isNull());
        QCOMPARE(navigation::slot(m_home->store, 0).text, QStringLiteral("old"));
        QCOMPARE(navigation::slot(m_home->store, 1),
                 (navigation::Bookmark{QStringLiteral("new"), QStringLiteral("XVI"), QStringLiteral("31"),
                                       QStringLiteral("105")}));
        QCOMPARE(visibleItems(m_home->store), (QStringList{QStringLiteral("XII old"), QStringLiteral("XVI new")}));
    }

    // Read as an expression, "ID or 1" would hold for every section. The stored ID must be read as
    // a number instead, so the jump finds nothing and the reader stays where it is.
    void anIdThatIsNotANumberFindsNothing() {
        // The reader from init goes first; the one opened below starts with the settings written
        // here.
        m_reader.reset();
        m_home->writeSettings({QStringLiteral("[Settings]"), QStringLiteral("BookMarkText0=odd one"),
                               QStringLiteral("BookMarkSection0=XIII"), QStringLiteral("BookMarkPage0=28"),
                               QStringLiteral("BookMarkID0=ID or 1"), QStringLiteral("BookMarkText1=fine"),
                               QStringLiteral("BookMarkSection1=XV"), QStringLiteral("BookMarkPage1=30"),
                               QStringLiteral("BookMarkID1=104")});
        open(bookmarkBook());
        // The menu goes by the description, so a bookmark with an unusable ID is still offered.
        QCOMPARE(visibleItems(m_home->store), (QStringList{QStringLiteral("XIII odd one"), QStringLiteral("XV fine")}));
        const QString page = m_reader->pageText();
        navigation::runBookmarkMenuItem(*m_reader, 3);
        // The reader is told of the failed find, and tells the reader of the book in its own words.
        QCOMPARE(m_reader->failedFinds, 1);
        QCOMPARE(currentId(*m_reader), qint64(101));
        QCOMPARE(m_reader->pageText(), page);
        // The failed find must not hinder the next one: item 4 still leads to its section.
        navigation::runBookmarkMenuItem(*m_reader, 4);
        QCOMPARE(currentId(*m_reader), qint64(104));
    }

private:
    // The check at the end matters because later steps take the section as given. A failed
    // QCOMPARE leaves only this helper, though; the test is marked as failed but runs on.
    void goToSection(qint64 id) {
        m_reader->moveToFirstMatch(data::Criterion::numberEquals(data::Field::ID, double(id)));
        QCOMPARE(currentId(*m_reader), id);
    }

    // Menu item 0 opens the window, which is then looked up by its type among the reader's
    // children. Null comes back if there is none, so callers check before use.
    QPointer<navigation::frmAddBookMark> openAdd() {
        navigation::runBookmarkMenuItem(*m_reader, 0);
        auto* add = m_reader->widget()->findChild<navigation::frmAddBookMark*>();
        // Waiting until the window is on screen lets the key and mouse events that follow reach
        // it. Failing to appear only gives a warning here.
        if (add && !QTest::qWaitForWindowExposed(add))
            qWarning("The add window was not shown");
        return add;
    }

    // Works like openAdd, with menu item 1 and the Edit window.
    QPointer<navigation::frmBookMark> openEdit() {
        navigation::runBookmarkMenuItem(*m_reader, 1);
        auto* edit = m_reader->widget()->findChild<navigation::frmBookMark*>();
        if (edit && !QTest::qWaitForWindowExposed(edit))
            qWarning("The edit window was not shown");
        return edit;
    }

    // Goes through the real window, so the bookmark is of whatever section is current and its
    // description is trimmed.
    void addBookmark(const QString& description) {
        QPointer<navigation::frmAddBookMark> add = openAdd();
        QVERIFY(add);
        QTest::keyClicks(add->txtAddBookMark, description);
        QTest::mouseClick(add->cmdAddBookMark[0], Qt::LeftButton);
        // Waits for the window to be gone, or the next openAdd could find this one instead of its
        // own.
        QTRY_VERIFY(add.isNull());
    }
};

VELMO_TEST(BookmarkWindowsTest)
#include "tst_bookmarkwindows.moc"
