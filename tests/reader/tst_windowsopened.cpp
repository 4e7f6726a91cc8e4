// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/NoteBackups.h"
#include "output/SaveDialog.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "support/Files.h"
#include "support/MainWindow.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using velmo::test::section;

namespace {

std::vector<data::Section> notedRows() {
    return {section(1, 3, QStringLiteral("I"), QStringLiteral("Alpha."), QStringLiteral("My own\r\nnote ")),
            section(2, 5, QStringLiteral("II"), QStringLiteral("Beta.")),
            section(3, 5, QStringLiteral("III"), QStringLiteral("Gamma."), QStringLiteral("x"))};
}

} // namespace

// What the main window's menu items start in the windows and actions of the layers
// below it, and what it does of theirs when it opens a book. Those windows are
// tested on their own over a stand-in reader; this is the wiring between the two.
class WindowsOpenedTest final : public test::ReaderTest {
    Q_OBJECT

    QAction* named(const QString& name) const { return m_main->findChild<QAction*>(name); }

private slots:
    // Each item opens its window over the main window, and a second choice of it brings the same one back.
    void theItemsOpenTheirWindows_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("window");
        QTest::newRow("Print Range") << "mnuFilePrintRange" << QStringLiteral("Print &Range…") << "frmPrintRange";
        QTest::newRow("Restore Notes") << "mnuFileRestoreNotes" << QString() << "frmRestoreNotes";
        QTest::newRow("My Notes") << "mnuToolsMyNotes" << QString() << "frmMyNotes";
        QTest::newRow("Organise Bookmarks")
            << "mnuBookMarkOrganise" << QStringLiteral("&Organise Bookmarks…") << "frmOrganiseBookmarks";
    }
    void theItemsOpenTheirWindows() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, window);
        open(notedRows());
        QAction* action = named(item);
        QVERIFY(action);
        if (!caption.isEmpty())
            QCOMPARE(action->text(), caption);
        action->trigger();
        QTRY_COMPARE(m_main->findChildren<QWidget*>(window).size(), 1);
        QVERIFY(m_main->findChild<QWidget*>(window)->isVisible());
        action->trigger();
        QCOMPARE(m_main->findChildren<QWidget*>(window).size(), 1);
    }

    void theToolsItemsOpenTheirWindows_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("Feast Preparation Wizard") << int(reader::MenuItem::FeastWizard) << "frmFeast";
        QTest::newRow("Goto Page") << int(reader::MenuItem::GotoPage) << "frmGoto";
    }
    void theToolsItemsOpenTheirWindows() {
        QFETCH(int, item);
        QFETCH(QString, window);
        open(notedRows());
        m_main->action(reader::MenuItem(item))->trigger();
        QTRY_VERIFY(m_main->findChild<QWidget*>(window));
        QVERIFY(m_main->findChild<QWidget*>(window)->isVisible());
    }

    // The headers index and go to page both keep themselves in front; neither takes the front back
    // from the other in turn.
    void theHeadersIndexDoesNotFightGoToPageForTheFront() {
        open(notedRows());
        m_main->action(reader::MenuItem::HeadersIndex)->trigger();
        auto* index = m_main->findChild<QWidget*>(QStringLiteral("frmHeaders"));
        QVERIFY(index);
        QVERIFY(QTest::qWaitForWindowActive(index));
        m_main->action(reader::MenuItem::GotoPage)->trigger();
        QPointer<QWidget> dialog = m_main->findChild<QWidget*>(QStringLiteral("frmGoto"));
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // A fight would hand the front back and forth as the activations are answered.
        test::runQueuedEvents();
        QVERIFY(dialog->isActiveWindow());
        QCOMPARE(m_services.screen->beeps, 0);

        // Turning to the index brings go to page back, with one beep, and there it stays.
        index->activateWindow();
        QTRY_COMPARE(m_services.screen->beeps, 1);
        test::runQueuedEvents();
        QVERIFY(dialog->isActiveWindow());
        QCOMPARE(m_services.screen->beeps, 1);
    }

    void theViewMenuOpensTheHeadersIndex() {
        open(notedRows());
        m_main->action(reader::MenuItem::HeadersIndex)->trigger();
        auto* index = m_main->findChild<QWidget*>(QStringLiteral("frmHeaders"));
        QVERIFY(index);
        QCOMPARE(index->findChild<QListWidget*>()->count(), 3);
        index->close();
    }

    // Listing the headers walks the cursor over the rows; the note being typed stays as it
    // is, and so does its undo.
    void theHeadersIndexLeavesTheNoteBeingTyped() {
        open(notedRows());
        auto* note = m_main->findChild<QPlainTextEdit*>(QStringLiteral("txtNote"));
        QVERIFY(note);
        const QString before = note->toPlainText();
        note->moveCursor(QTextCursor::End);
        QTest::keyClicks(note, QStringLiteral(" more"));
        const QString typed = note->toPlainText();
        QCOMPARE(typed, before + QStringLiteral(" more"));

        m_main->action(reader::MenuItem::HeadersIndex)->trigger();
        auto* index = m_main->findChild<QWidget*>(QStringLiteral("frmHeaders"));
        QVERIFY(index);
        QCOMPARE(index->findChild<QListWidget*>()->count(), 3);
        index->close();
        QCOMPARE(note->toPlainText(), typed);
        QVERIFY(note->document()->isUndoAvailable());
        note->undo();
        QCOMPARE(note->toPlainText(), before);
    }

    // Tools, "&Find Your Note...": the note panel is switched on for the search's window.
    void findYourNoteShowsTheNotePanel() {
        open(notedRows());
        auto* note = m_main->findChild<QPlainTextEdit*>(QStringLiteral("txtNote"));
        QVERIFY(note);
        if (!note->isHidden())
            m_main->action(reader::MenuItem::NoteWindow)->trigger();
        QVERIFY(note->isHidden());
        m_main->action(reader::MenuItem::FindYourNote)->trigger();
        QTRY_VERIFY(m_main->findChild<QWidget*>(QStringLiteral("frmNoteSearch")));
        QVERIFY(!note->isHidden());
        QVERIFY(m_main->findChild<QWidget*>(QStringLiteral("frmNoteSearch"))->isVisible());
    }

    // Edit, "&Copy" and Ctrl+C in the page copy the page's selection.
    void copyFromTheMenuAndTheKeys() {
        open(notedRows());
        auto* page = m_main->findChild<QPlainTextEdit*>(QStringLiteral("txtMain"));
        QVERIFY(page);
        platform::textbox::select(page, 0, 5);
        m_main->action(reader::MenuItem::Copy)->trigger();
        QCOMPARE(m_services.clipboard->text, QStringLiteral("Alpha"));
        page->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), page);
        platform::textbox::select(page, 10, 4);
        QTest::keyClick(page, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(m_services.clipboard->text, QStringLiteral("Beta"));
    }

    // Ctrl+N in the page opens the temporary window over it: the page in the reader's colours, the
    // copy in the desktop's own.
    void ctrlNOpensTheTemporaryWindow() {
        m_home->writeSettings(
            {QStringLiteral("[Settings]"), QStringLiteral("ForeColor=16777215"), QStringLiteral("BackColor=16711680")});
        open(notedRows());
        auto* page = m_main->findChild<QPlainTextEdit*>(QStringLiteral("txtMain"));
        QVERIFY(page);
        QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(m_main->findChild<QWidget*>(QStringLiteral("frmTempWindow")));
        auto* box = m_main->findChild<QWidget*>(QStringLiteral("frmTempWindow"))
                        ->findChild<QPlainTextEdit*>(QStringLiteral("txtTempWindow"));
        QVERIFY(box);
        QCOMPARE(page->palette().color(QPalette::Base), QColor(0, 0, 255));
        QCOMPARE(box->palette().color(QPalette::Base), QApplication::palette(box).color(QPalette::Base));
        QCOMPARE(platform::textbox::text(box), platform::textbox::text(page));
    }

    // File, "&Export to Text File" writes the page with the caption the page gave the window.
    void exportTextWritesTheWindowsCaption() {
        open(notedRows());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.txt"));
        m_services.dialogs->saveAnswers.push_back(path);
        m_main->action(reader::MenuItem::ExportText)->trigger();
        QCOMPARE(m_services.dialogs->saveRequests.size(), size_t(1));
        QCOMPARE(m_services.dialogs->saveRequests[0].title, QStringLiteral("Save current page as text"));
        QCOMPARE(test::readFile(path), QByteArray("The Velmoran - Section: I  pp.3-5\r\n\r\n"
                                                  "Alpha.\r\n\r\nBeta.\r\n\r\nGamma.\r\n\r\n\r\n"
                                                  "Your Note:\r\nMy own\r\nnote \r\n"));
    }

    // The File items that print, preview and save: each asks the desktop for its dialog.
    void theFileItemsPrintPreviewAndSave() {
        open(notedRows());
        QCOMPARE(named(QStringLiteral("mnuFilePrintPreview"))->text(), QStringLiteral("Print Pre&view…"));
        QCOMPARE(named(QStringLiteral("mnuFileSavePdf"))->text(), QStringLiteral("Save as P&DF…"));
        QCOMPARE(named(QStringLiteral("mnuFileExportNotes"))->text(), QStringLiteral("Export &Notes…"));

        m_services.dialogs->printAnswers.push_back(1);
        m_main->action(reader::MenuItem::Print)->trigger();
        QCOMPARE(m_services.dialogs->printRequests, 1);
        QCOMPARE(m_services.printer->jobs.size(), size_t(1));

        named(QStringLiteral("mnuFilePrintPreview"))->trigger();
        QCOMPARE(m_services.dialogs->previews.size(), size_t(1));

        named(QStringLiteral("mnuFileSavePdf"))->trigger();     // cancelled
        named(QStringLiteral("mnuFileExportNotes"))->trigger(); // cancelled
        QCOMPARE(m_services.dialogs->saveRequests.size(), size_t(2));
        QCOMPARE(m_services.dialogs->saveRequests[1].title, QStringLiteral("Save your notes as text"));
        QVERIFY(m_services.messages->shown.empty());
    }

    // Opening the book makes the day's copy of the notes once; a second opening that day makes none.
    void openingTheBookMakesTheDaysCopy() {
        open(notedRows());
        QCOMPARE(data::listBackups(data::backupFolder()).size(), std::size_t(1));
        m_main.reset();
        m_main = test::loadMainWindow(m_home->state, m_home->store);
        QVERIFY(m_main);
        QCOMPARE(data::listBackups(data::backupFolder()).size(), std::size_t(1));
    }

    void aCopyThatCannotBeMadeIsToldAndTheReaderGoesOn() {
        QDir().mkpath(QFileInfo(data::backupFolder()).absolutePath());
        QVERIFY(test::writeFile(data::backupFolder(), "a file where the folder goes"));
        open(notedRows());
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QVERIFY(
            m_services.messages->shown[0].text.startsWith(QStringLiteral("A copy of your notes could not be saved")));
        QVERIFY(m_main->isVisible());
        QVERIFY(m_main->book());
    }
};

VELMO_TEST(WindowsOpenedTest)
#include "tst_windowsopened.moc"
