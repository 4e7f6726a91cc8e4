// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookmarkMenu.h"
#include "data/store/ReaderWork.h"
#include "navigation/Bookmarks.h"
#include "navigation/NavigationActions.h"
#include "navigation/frmOrganiseBookmarks.h"
#include "settings/Settings.h"
#include "support/FakeReader.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <array>

using namespace velmo;
using velmo::test::BookmarkMenu;

namespace {

// Six sections with ids 101 to 106 on pages 27 to 32. For i = 2 this makes id 103, title S3, page
// 29.
std::vector<data::Section> book() {
    std::vector<data::Section> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(test::section(101 + i, 27 + i, QStringLiteral("S%1").arg(i + 1),
                                     QStringLiteral("Body of section %1.").arg(i + 1)));
    return rows;
}

// -1 means no current row or a row without an id; no section of this book has that id.
qint64 currentId(const session::ReaderWindow& main) {
    const data::Section* row = main.currentSection();
    return row && row->id ? *row->id : -1;
}

// Column 1 holds the bookmark's name. The rows come in list order: indexes 0 to 8 are the nine
// slots, and named bookmarks start at 9.
QStringList names(const QTreeWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(1);
    return texts;
}

} // namespace

// BookMark › "&Organise Bookmarks…".
class OrganiseBookmarksTest final : public test::FakeReaderTest {
    Q_OBJECT

    navigation::frmOrganiseBookmarks* openWindow() {
        // The window is found among the children of the reader's widget, and the result is null if
        // it isn't there, so callers verify it.
        navigation::showOrganiseBookmarks(*m_reader);
        return m_reader->widget()->findChild<navigation::frmOrganiseBookmarks*>();
    }
    // Making a row current also puts its name into txtName, which the rename step depends on. The
    // row number has to exist in the list.
    void choose(navigation::frmOrganiseBookmarks* w, int row) {
        w->lstBookmarks->setCurrentItem(w->lstBookmarks->topLevelItem(row));
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

private slots:
    // Opens no book; each test does that itself.
    void init() { test::FakeReaderTest::init(); }
    void cleanup() { test::FakeReaderTest::cleanup(); }

    // Named bookmarks are made, renamed, gone to, deleted and moved into a slot; they are
    // kept in the book, the slots in the settings.
    void namedBookmarksBesideTheNineSlots() {
        open(book());
        // Slots count from 0 here, so this is slot 1. It is filled before the window opens, so the
        // first listing must already show it.
        navigation::fillSlot(m_home->store, 0, QStringLiteral("Slot one"), book()[4]);
        auto* w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->lstBookmarks->topLevelItemCount(), 9);
        QCOMPARE(names(w->lstBookmarks).mid(0, 2), (QStringList{"Slot one", "(empty)"}));

        // Two named bookmarks of the sections the reader stands on.
        m_reader->moveToNextRow();
        w->txtName->setText(QStringLiteral("Second"));
        click(w->cmdAdd);
        m_reader->moveToNextRow();
        w->txtName->setText(QStringLiteral("Third"));
        click(w->cmdAdd);
        QCOMPARE(names(w->lstBookmarks).mid(9), (QStringList{"Second", "Third"}));
        // A bookmark just added becomes the current row. The reader has moved two rows on from S1,
        // so it shows S3 on page 29.
        QCOMPARE(w->lstBookmarks->currentItem()->text(1), QStringLiteral("Third"));
        QCOMPARE(w->lstBookmarks->currentItem()->text(2), QStringLiteral("S3"));
        QCOMPARE(w->lstBookmarks->currentItem()->text(3), QStringLiteral("29"));
        QVERIFY(!w->lstBookmarks->currentItem()->text(4).isEmpty());

        // Row 9 is the first one after the slots, the bookmark named Second.
        choose(w, 9);
        QCOMPARE(w->txtName->text(), QStringLiteral("Second"));
        w->txtName->setText(QStringLiteral("The second"));
        click(w->cmdRename);
        QCOMPARE(names(w->lstBookmarks).mid(9), (QStringList{"The second", "Third"}));
        // Moves away to id 106 first, so that arriving at 102 proves cmdGo moved the reader.
        m_reader->cursor().moveLast();
        click(w->cmdGo);
        QCOMPARE(currentId(*m_reader), 102);

        // Into slot 2, and so into the BookMark menu; it is then no longer a named one.
        w->cboSlot->setCurrentIndex(1);
        // Taken just before the click, so that the check counts this one change and not those made
        // earlier.
        const int changes = m_reader->bookmarkChanges;
        click(w->cmdToSlot);
        QCOMPARE(m_reader->bookmarkChanges, changes + 1);
        QVERIFY(m_services.messages->shown.empty()); // the slot was free
        // Still ten rows in all: nine slots and one named bookmark. Third has moved up from row 10
        // to row 9, which is why row 9 is chosen below.
        QCOMPARE(names(w->lstBookmarks), (QStringList{"Slot one", "The second", "(empty)", "(empty)", "(empty)",
                                                      "(empty)", "(empty)", "(empty)", "(empty)", "Third"}));
        QCOMPARE(m_home->store.BookMarks[1].text, QStringLiteral("The second"));
        QCOMPARE(m_home->store.BookMarks[1].id, QStringLiteral("102"));
        // The item of a slot lies three places after its index: slot index 1 is items[4], and slot
        // index 0 is items[3].
        QVERIFY(BookmarkMenu(m_home->store).items[4]->isVisible());
        QCOMPARE(BookmarkMenu(m_home->store).items[4]->text(), QStringLiteral("S2 The second"));

        // Into a slot that is taken: asked, and No leaves both.
        choose(w, 9);
        w->cboSlot->setCurrentIndex(0);
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        m_services.messages->answers.push_back(platform::Answer::No);
        click(w->cmdToSlot);
        QCOMPARE(m_services.messages->shown.back().text,
                 QStringLiteral("Slot 1 holds the bookmark \"Slot one\". Put \"Third\" in its place?"));
        QCOMPARE(m_home->store.BookMarks[0].text, QStringLiteral("Slot one"));
        QCOMPARE(w->lstBookmarks->topLevelItemCount(), 10);

        // Deleted after asking.
        choose(w, 9);
        // No answer is queued this time and the deletion goes ahead, so the fake's own answer
        // counts as consent.
        click(w->cmdDelete);
        QCOMPARE(m_services.messages->shown.back().text, QStringLiteral("Delete the bookmark \"Third\"?"));
        QCOMPARE(w->lstBookmarks->topLevelItemCount(), 9);
        // Row 0 is a slot. Deleting there clears its entry in the settings and hides its menu
        // item.
        choose(w, 0);
        click(w->cmdDelete);
        QCOMPARE(m_home->store.BookMarks[0].text, QString());
        QVERIFY(!BookmarkMenu(m_home->store).items[3]->isVisible());
        // Read from the book, not from the window: one named bookmark went into a slot and the
        // other was deleted, so none may remain.
        QVERIFY(data::namedBookmarks(*m_reader->book())->empty());
    }

    // Adding with an empty name must give one message and leave the list at its nine slots.
    void aNameIsNeeded() {
        open(book());
        auto* w = openWindow();
        QVERIFY(w);
        w->txtName->clear();
        click(w->cmdAdd);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].text, QStringLiteral("Type a name for the bookmark first."));
        QCOMPARE(w->lstBookmarks->topLevelItemCount(), 9);
    }
};

VELMO_TEST(OrganiseBookmarksTest)
#include "tst_organisebookmarks.moc"
