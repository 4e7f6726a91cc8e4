// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/NoteBackups.h"
#include "data/store/ReaderWork.h"
#include "output/ReaderWorkActions.h"
#include "output/SaveDialog.h"
#include "output/frmMyNotes.h"
#include "output/frmRestoreNotes.h"
#include "support/FakeReader.h"
#include "support/Files.h"
#include "support/TestBook.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace velmo;
using velmo::test::readFile;
using velmo::test::section;

namespace {

// Drives the daily copy of a book's notes, its merge back and the list of notes through a fake
// reader and recording services, so that no real dialog has to be answered. notedRows supplies
// five sections, of which 1, 3 and 4 hold a note with text; section 2 has none and section 5 holds
// a single space, which counts as none. The tests open these rows and make the day's copy through
// openNoted, queue the answers a window will ask for, work the window's own widgets, then compare
// messages, files and the book. A queued answer has to be in place before the click that asks for
// it.
std::vector<data::Section> notedRows() {
    return {section(1, 1, QStringLiteral("I"), QStringLiteral("Alpha."), QStringLiteral("on alpha\r\nsecond line")),
            section(2, 1, QStringLiteral("II"), QStringLiteral("Beta.")),
            section(3, 2, QStringLiteral("III"), QStringLiteral("Gamma."), QStringLiteral("\r\n  about gamma")),
            section(4, 2, QString(), QStringLiteral("Delta."), QStringLiteral("on delta, also alpha")),
            section(5, 3, QStringLiteral("V"), QStringLiteral("Epsilon."), QStringLiteral(" "))};
}

// Reads the texts through the view's model, so a filter typed into the window shows here as
// missing rows.
QStringList column(const QTreeView* view, int c) {
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, c).data().toString();
    return texts;
}

} // namespace

// The daily copy of the notes, File › "Restore Notes…" and Tools › "My Notes…".
class ReaderWorkWindowsTest final : public test::FakeReaderTest {
    Q_OBJECT

    template <class Window> Window* opened(void (*show)(session::ReaderWindow&)) {
        // The window is looked for as a child of the reader's widget once show has returned. The
        // result is null when no such child exists, so callers check it before use.
        show(*m_reader);
        return m_reader->widget()->findChild<Window*>();
    }
    QString folder() const { return data::backupFolder(); }
    // The book opened as the reader opens it, with the day's copy of the notes.
    void openNoted() {
        open(notedRows());
        output::backUpNotesOnOpen(*m_reader);
    }
    void reopen() {
        // The new reader is built before the assignment lets go of the old one. Callers therefore
        // reset m_reader first, so that the same book is not held by two readers at once.
        m_reader = std::make_unique<test::FakeReader>(m_home->bookPath(), m_home->state, m_home->store);
        QVERIFY(m_reader->bookOpen());
        output::backUpNotesOnOpen(*m_reader);
    }

private slots:
    void init() { test::FakeReaderTest::init(); }
    void cleanup() { test::FakeReaderTest::cleanup(); }

    // Opening the book makes the day's copy once; a day without notes, or a second opening that day, makes none.
    void theBookOpenedMakesTheDaysCopy() {
        openNoted();
        auto backups = data::listBackups(folder());
        QCOMPARE(backups.size(), std::size_t(1));
        // Sections 1, 3 and 4 make three; the lone space in section 5 is not counted as a note.
        QCOMPARE(backups[0].notes, 3);
        QCOMPARE(backups[0].made.date(), m_services.clock->date);
        QVERIFY(m_services.messages->shown.empty());

        m_reader.reset();
        reopen();
        // The test clock still stands on the same day, so the second opening finds that day's copy
        // and adds none.
        QCOMPARE(data::listBackups(folder()).size(), std::size_t(1));

        m_reader.reset();
        // Moving the clock one day on makes the next opening a new day: its copy joins the first
        // one, which stays, giving two.
        m_services.clock->date = m_services.clock->date.addDays(1);
        reopen();
        QCOMPARE(data::listBackups(folder()).size(), std::size_t(2));
    }

    void aCopyThatCannotBeMadeIsToldAndTheReaderGoesOn() {
        QDir().mkpath(QFileInfo(folder()).absolutePath());
        // A plain file now has the folder's name, so the folder cannot be made and the copy has to
        // fail.
        QVERIFY(test::writeFile(folder(), "a file where the folder goes"));
        openNoted();
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Exclamation);
        QVERIFY2(m_services.messages->shown[0].text.startsWith(
                     QStringLiteral("A copy of your notes could not be saved in %1")
                         .arg(QDir::toNativeSeparators(folder()))),
                 qPrintable(m_services.messages->shown[0].text));
        QVERIFY(m_reader->widget()->isVisible());
        // The failure is a notice and no more: the reader still stands on the first section.
        QCOMPARE(m_reader->cursor().current()->id, std::optional<qint64>(1));
    }

    // A copy merged back: the notes lost since come back, a note changed since is asked about, and the list says so.
    void restoreMergesACopyAndListsWhatItDid_data() {
        QTest::addColumn<platform::Answer>("answer");
        QTest::addColumn<QString>("thirdNote");
        QTest::addColumn<QString>("listed");
        // The copy holds three notes, and the counts account for each: section 1 lost its note and
        // gets it written, section 4 is unchanged and already there, section 3 differs and is
        // replaced or kept by the answer.
        QTest::newRow("Yes replaces") << platform::Answer::Yes << "\r\n  about gamma"
                                      << "line 3, ID 3 (Section III, page 2): replaced the book's own note, which "
                                         "differed\nNotes written: 1, already in the book: 1, replaced: 1, kept: 0, "
                                         "skipped: 0.\n";
        QTest::newRow("No keeps the book's") << platform::Answer::No << "changed since"
                                             << "line 3, ID 3 (Section III, page 2): kept the book's own note, which "
                                                "differs; --replace puts this one in its place\nNotes written: 1, "
                                                "already in the book: 1, replaced: 0, kept: 1, skipped: 0.\n";
    }
    void restoreMergesACopyAndListsWhatItDid() {
        QFETCH(platform::Answer, answer);
        QFETCH(QString, thirdNote);
        QFETCH(QString, listed);
        openNoted();
        const auto book = m_reader->cursor().book();
        // Collects the keys in the book's order, so keys[0] is section 1 and keys[2] is section 3.
        const auto keys = [&] {
            std::vector<data::Book::Key> all;
            for (auto k = book->first(); k; k = book->after(*k))
                all.push_back(*k);
            return all;
        }();
        // The second argument is the new note and the third the one held until now: here section 1
        // loses its note, and below section 3 gets another.
        QVERIFY(book->writeNote(keys[0], std::nullopt, QStringLiteral("on alpha\r\nsecond line")));
        QVERIFY(book->writeNote(keys[2], QStringLiteral("changed since"), QStringLiteral("\r\n  about gamma")));
        // The notes were written straight to the book, past the cursor, which has to read them
        // again before the window opens.
        m_reader->cursor().rereadNotes();

        auto* window = opened<output::frmRestoreNotes>(output::showRestoreNotes);
        QVERIFY(window);
        QCOMPARE(window->lstBackups->topLevelItemCount(), 1);
        // The copy still counts three notes although the book now holds two.
        QCOMPARE(window->lstBackups->topLevelItem(0)->text(1), QStringLiteral("3"));
        // The question comes up during the click, so its answer is queued beforehand.
        m_services.messages->answers.push_back(answer);
        QTest::mouseClick(window->cmdRestore, Qt::LeftButton);
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].buttons, platform::Buttons::YesNo);
        // Section 3 alone differs; the missing note of section 1 is no conflict and is not asked
        // about.
        QVERIFY(m_services.messages->shown[0].text.startsWith(
            QStringLiteral("1 of the notes in this copy differ from the notes the book holds now.")));
        QVERIFY2(window->txtReport->toPlainText().endsWith(listed), qPrintable(window->txtReport->toPlainText()));
        const auto rows = book->readAll();
        QCOMPARE(rows[0].note, std::optional<QString>(QStringLiteral("on alpha\r\nsecond line")));
        QCOMPARE(rows[2].note, std::optional<QString>(thirdNote));
        // The page shows the note restored.
        QCOMPARE(m_reader->cursor().noteToShow(), rows[0].note);
    }

    void myNotesListsFiltersGoesAndExports() {
        openNoted();
        const auto book = m_reader->cursor().book();
        const auto fourth = book->after(*book->after(*book->after(*book->first())));
        // Writing the same text again changes no words but gives this note a date, which the last
        // column is checked for below.
        QVERIFY(
            book->writeNote(*fourth, QStringLiteral("on delta, also alpha"), QStringLiteral("on delta, also alpha")));
        auto* window = opened<output::frmMyNotes>(output::showMyNotes);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("My Notes"));
        QCOMPARE(column(window->lstNotes, 0), (QStringList{"I", "III", ""}));
        QCOMPARE(column(window->lstNotes, 1), (QStringList{"1", "2", "2"}));
        // The list shows a note's first line that has text, trimmed: "\r\n  about gamma" becomes
        // "about gamma".
        QCOMPARE(column(window->lstNotes, 2), (QStringList{"on alpha", "about gamma", "on delta, also alpha"}));
        // A note written before its dates were kept has none.
        QCOMPARE(column(window->lstNotes, 4)[0], QString());
        QVERIFY(!column(window->lstNotes, 4)[2].isEmpty());
        QCOMPARE(window->lblCount->text(), QStringLiteral("3 sections"));

        // Capitals do not matter to the filter: both notes with "alpha" in them stay.
        QTest::keyClicks(window->txtFilter, QStringLiteral("ALPHA"));
        QCOMPARE(column(window->lstNotes, 2), (QStringList{"on alpha", "on delta, also alpha"}));
        // The keys add to the text, making "ALPHA delta". The note has delta before alpha, so the
        // words are matched one by one and not as a phrase.
        QTest::keyClicks(window->txtFilter, QStringLiteral(" delta"));
        QCOMPARE(column(window->lstNotes, 2), (QStringList{"on delta, also alpha"}));
        QCOMPARE(window->lblCount->text(), QStringLiteral("1 of 3 sections"));
        QTest::keyClick(window->txtFilter, Qt::Key_Return);
        QCOMPARE(m_reader->cursor().current()->id, std::optional<qint64>(4));

        window->txtFilter->clear();
        // The filter looks at the section's name too, as the note of section 3 has no "III" in it.
        QTest::keyClicks(window->txtFilter, QStringLiteral("III"));
        QCOMPARE(column(window->lstNotes, 0), (QStringList{"III"}));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mine.txt"));
        m_home->store.LastSavePath.clear();
        m_services.dialogs->saveAnswers.push_back(path);
        QTest::mouseClick(window->cmdExport, Qt::LeftButton);
        QCOMPARE(m_services.dialogs->saveRequests.at(0).title, QStringLiteral("Save your notes as text"));
        // The export follows the filter and writes section 3 alone, with the blank line and indent
        // that the list trimmed away.
        QCOMPARE(readFile(path), QByteArray("Section III, page 2\r\n\r\n  about gamma\r\n\r\n"));

        window->txtFilter->setText(QStringLiteral("nowhere"));
        QCOMPARE(window->lstNotes->model()->rowCount(), 0);
        QTest::keyClick(window->txtFilter, Qt::Key_Return); // nothing to go to
        QCOMPARE(m_reader->cursor().current()->id, std::optional<qint64>(4));
    }
};

VELMO_TEST(ReaderWorkWindowsTest)
#include "tst_readerwork.moc"
