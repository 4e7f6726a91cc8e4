// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"
#include "navigation/Bookmarks.h"
#include "navigation/frmAddBookMark.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"
#include "settings/frmoptions.h"
#include "support/MainWindow.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace velmo;
namespace textbox = platform::textbox;

namespace {

// Drives the reader's window through its menus and keys to check two things kept from one start to
// the next: the bookmarks, and whether a copied reference goes before or after the text. Both test
// classes act on a window over a small book, close it, load another on the same m_home state and
// store, and look at what came back. The two helpers read the section under the cursor and the
// bookmark captions on show. Clipboard text and messages go to the recording services, where the
// tests read them.
qint64 currentId(const test::ReaderDriver& ui) {
    const data::Section* row = ui.cursor().current();
    return row && row->id ? *row->id : -1;
}

// The captions of the BookMark menu's slot items that are shown.
QStringList visibleItems(const test::ReaderDriver& ui) {
    QStringList items;
    // Item 3 stands for the first bookmark, so item 4 chosen further down is the second one.
    // Hidden items are left out, and the captions keep the menu's order.
    for (int i = 3; i <= 11; ++i) {
        if (ui.item(reader::MenuItem::BookmarkSlot, i)->isVisible())
            items << ui.item(reader::MenuItem::BookmarkSlot, i)->text();
    }
    return items;
}

} // namespace

// The bookmark items of the BookMark menu across a close and a new start.
class ReaderBookmarksTest final : public test::ReaderTest {
    Q_OBJECT

    void goToSection(qint64 id) {
        ui().cursor().findFirst(data::Criterion::numberEquals(data::Field::ID, double(id)));
        QCOMPARE(currentId(ui()), id);
    }

    void addBookmark(const QString& description) {
        ui().choose(reader::MenuItem::AddBookmark);
        // The dialog goes away by itself after the click on its button, so a QPointer watches it;
        // a plain pointer would be left dangling. Waiting for null also makes sure the dialog is
        // finished before the caller goes on.
        QPointer<navigation::frmAddBookMark> add = m_main->findChild<navigation::frmAddBookMark*>();
        QVERIFY(add);
        QVERIFY(QTest::qWaitForWindowExposed(add));
        QTest::keyClicks(add->txtAddBookMark, description);
        QTest::mouseClick(add->cmdAddBookMark[0], Qt::LeftButton);
        QTRY_VERIFY(add.isNull());
    }

private slots:
    void bookmarksSurviveARestart() {
        std::vector<data::Section> rows;
        for (int i = 0; i < 4; ++i)
            rows.push_back(test::section(101 + i, 27 + i, QStringLiteral("XII"), QStringLiteral("Body %1.").arg(i)));
        // This is section 103. Without a roman number its caption begins with two spaces, where
        // the first bookmark has "XII" and one.
        rows[2].roman.reset();
        open(rows);
        addBookmark(QStringLiteral("first & best"));
        goToSection(103);
        addBookmark(QStringLiteral("no roman"));
        m_main->close();
        // The old window has to be gone before the slots are emptied. All ten slots in the store
        // are cleared, so the bookmarks found after the restart can have come only from what was
        // saved.
        m_main.reset();
        for (int s = 0; s < 10; ++s)
            navigation::setSlot(m_home->store, s, navigation::Bookmark{});

        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QCOMPARE(visibleItems(ui()), (QStringList{QStringLiteral("XII first && best"), QStringLiteral("  no roman")}));
        // The "&" is shown as typed, not taken as a shortcut mark.
        QCOMPARE(m_home->store.BookMarks[0].text, QStringLiteral("first & best"));
        // Choosing the restored bookmark shows that its target was kept along with its caption.
        ui().choose(reader::MenuItem::BookmarkSlot, 4);
        QCOMPARE(currentId(ui()), qint64(103));
    }
};

// Edit, "Copy with &Reference" in the main window: its item and key, and the option
// of the reference's place kept from one start to the next.
class ReaderCopyReferenceTest final : public test::ReaderTest {
    Q_OBJECT

private slots:
    void init() {
        // This init() takes the place of the base class's, so the base has to be called by hand,
        // and first: open() needs the home it sets up.
        test::ReaderTest::init();
        open({test::section(1, 1, QStringLiteral("I"), QStringLiteral("In the beginning.\r\nThe first light.")),
              test::section(2, 2, QStringLiteral("II"), QStringLiteral("And then & now.")),
              test::section(3, 2, QString(), QStringLiteral("The third.")),
              test::section(4, 3, QStringLiteral("IV"), QStringLiteral("Not on the page."))},
             3);
    }

    void theItemSitsInTheEditMenuOnItsKey() {
        QAction* item = ui().item(reader::MenuItem::CopyWithReference);
        QCOMPARE(item->objectName(), QStringLiteral("mnuEditCopyReference"));
        QVERIFY(ui().mnuMain(1)->actions().contains(item));
        QCOMPARE(item->text(), QStringLiteral("Copy with &Reference"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

        // The key, pressed on the page, copies the section under the caret.
        ui().txtMain()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), ui().txtMain());
        // Position 5 with length 0 is a bare caret in the first section. With nothing selected the
        // whole section is copied, its line break turned into a plain "\n".
        textbox::select(ui().txtMain(), 5, 0);
        QTest::keyClick(ui().txtMain(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(m_services.clipboard->text,
                     QStringLiteral("In the beginning.\nThe first light.\n\nThe Velmoran p.1, I"));
        QVERIFY(m_services.messages->shown.empty());
    }

    void optionsChooseTheReferencesPlaceAndKeepIt() {
        QVERIFY(m_home->store.SettingsRecord().ReferenceAfter);
        ui().choose(reader::MenuItem::Options);
        auto* dialog = m_main->findChild<settings::frmoptions*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->chkReferenceAfter->text(), QStringLiteral("Copy the reference &after the text"));
        QVERIFY(dialog->chkReferenceAfter->isChecked());
        dialog->chkReferenceAfter->setChecked(false);
        dialog->cmdOptions[0]->click();
        QVERIFY(!m_home->store.SettingsRecord().ReferenceAfter);

        // With each "\r\n" counted as two characters, the first section and the blank line after
        // it take 35 + 4 = 39 and the second 15 + 4 = 19, so the third starts at 58. Counted as
        // one, it starts at 53 and 58 still lies inside it.
        textbox::select(ui().txtMain(), 58, 0); // in "The third."
        ui().choose(reader::MenuItem::CopyWithReference);
        // The third section has no roman number, so the reference ends after the page, without a
        // comma.
        QCOMPARE(m_services.clipboard->text, QStringLiteral("The Velmoran p.2\n\nThe third."));

        QVERIFY(m_main->close());
        m_main.reset();
        QVERIFY(m_home->readSettings().contains(QLatin1String("CopyReferenceAfter=False")));
        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QVERIFY(!m_home->store.SettingsRecord().ReferenceAfter);
    }
};

VELMO_TEST(ReaderBookmarksTest)
VELMO_TEST(ReaderCopyReferenceTest)
#include "tst_readernavigation.moc"
