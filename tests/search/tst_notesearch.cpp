// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchFixture.h"
#include "search/SearchActions.h"
#include "search/frmNoteSearch.h"
#include "search/frmQuery.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using namespace velmo;
using search::frmNoteSearch;
using test::section;

namespace {
// Checks the note search window against a book where sections 1, 3 and 5 hold "grace" in different
// letters and the others do not. A test opens a reader on section 1, opens the window through
// openNoteSearch(), sets a text and presses a button or key. The result is read back from the
// reader: the current section's id, the selection in its note box and the recorded messages.
// Sections 2 and 4 have no note text, so a find also has to pass over them.
std::vector<data::Section> notedBook() {
    return {section(1, 3, {}, "one", QStringLiteral("my own Grace note")),
            section(2, 3, {}, "two"),
            section(3, 4, {}, "three", QStringLiteral("GRACE in capitals")),
            section(4, 4, {}, "four", QString()),
            section(5, 5, {}, "five", QStringLiteral("line one\r\nthen grace")),
            section(6, 5, {}, "six", QStringLiteral("nothing"))};
}

// Tools, "&Find Your Note...": the note panel first, then the window.
frmNoteSearch* openNoteSearch(test::SearchReader& main) {
    search::showNoteSearch(*main);
    return test::openWindow<frmNoteSearch>(*main);
}

// Start and length travel as one value, so a single QCOMPARE checks both. The defaulted operator==
// is what QCOMPARE needs to accept the type.
struct Selection {
    int start;
    int length;
    friend bool operator==(const Selection&, const Selection&) = default;
};
Selection noteSelection(const test::SearchReader& main) {
    return {platform::textbox::selStart(main->note()), platform::textbox::selLength(main->note())};
}
} // namespace

// In these tests button 0 finds the first match, 1 closes the window, 2 finds the next match and 3
// the previous one. The class is declared in a source file, so the moc output has to be included
// at the end for Q_OBJECT to work.
class NoteSearchTest final : public QObject {
    Q_OBJECT

    test::RecordingServices m_services;

    test::SearchReader openWithNotes(std::vector<data::Section> rows = notedBook()) {
        return test::openSearchReader(rows, 1);
    }

private slots:
    // Qt Test runs init() before each test function, so no test sees messages recorded by an
    // earlier one.
    void init() { m_services = test::installRecordingServices(); }

    void theWindowStandsInTheTopRightCorner() {
        auto main = openWithNotes();
        QVERIFY(main);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        // The frame belongs to the window system, so the geometry is compared after the window has
        // been exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Search Notes"));
        // QRect::right() is left + width - 1, one pixel short of the real edge, hence the + 1.
        QCOMPARE(window->frameGeometry().right() + 1, m_services.screen->size.width());
        QCOMPARE(window->frameGeometry().top(), 0);
        window->close();
    }

    void findWalksThroughTheNotesAndSelectsTheText() {
        auto main = openWithNotes();
        QVERIFY(main);
        // Starting on section 6 shows that Enter searches from the front: a search onward from
        // here could not reach section 1 without wrapping round.
        main->cursor().moveLast();
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        QTest::keyClicks(window->txtNoteSearch, QStringLiteral("Grace"));

        // Enter is Find First, whatever section is shown.
        QTest::keyClick(window->txtNoteSearch, Qt::Key_Return);
        QCOMPARE(test::currentId(*main), 1);
        QCOMPARE(platform::textbox::text(main->note()), QStringLiteral("my own Grace note"));
        // "my own " is seven characters long, so the exact "Grace" starts at 7.
        QCOMPARE(noteSelection(main), (Selection{7, 5}));

        // Found in other letters: selected from the first character.
        window->cmdNoteSearch[2]->click();
        QCOMPARE(test::currentId(*main), 3);
        QCOMPARE(noteSelection(main), (Selection{0, 5}));
        window->cmdNoteSearch[2]->click();
        QCOMPARE(test::currentId(*main), 5);
        // Section 5 holds "grace" at 15, but the typed text has a capital G. The note is found
        // without regard to case, while the selection falls back to 0 and takes the length of the
        // typed text.
        QCOMPARE(noteSelection(main), (Selection{0, 5}));
        QVERIFY(m_services.messages->shown.empty());

        // Section 5 is the last match, so the search does not wrap: the reader stays there and a
        // message tells of the end.
        window->cmdNoteSearch[2]->click();
        QCOMPARE(test::currentId(*main), 5);
        QVERIFY(!m_services.messages->shown.empty());
        const test::ShownMessage& shown = m_services.messages->shown.back();
        QCOMPARE(shown.icon, platform::Icon::Information);
        QCOMPARE(shown.title, QStringLiteral("The Velmoran"));
        QCOMPARE(shown.text, QStringLiteral("No more notes contain the text: \n\nGrace"));
        // Splitting at the line feeds gives the sentence, an empty line and the text, so the
        // searched text is piece 2.
        QCOMPARE(shown.text.split(QLatin1Char('\n')).value(2), QStringLiteral("Grace"));

        m_services.messages->shown.clear();
        window->cmdNoteSearch[3]->click();
        QCOMPARE(test::currentId(*main), 3);
        window->cmdNoteSearch[3]->click();
        QCOMPARE(test::currentId(*main), 1);
        // The same holds backwards: at section 1 the reader stays put and the same message is
        // shown. The window stays open after it.
        window->cmdNoteSearch[3]->click();
        QCOMPARE(test::currentId(*main), 1);
        QCOMPARE(m_services.messages->shown.back().text, QStringLiteral("No more notes contain the text: \n\nGrace"));
        QVERIFY(window->isLoaded());
    }

    void aFindHandsTheKeysToTheNotePanel() {
        auto main = openWithNotes();
        QVERIFY(main);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        QVERIFY(test::becomesActive(window));
        QTest::keyClicks(window->txtNoteSearch, QStringLiteral("Grace"));
        QTest::keyClick(window->txtNoteSearch, Qt::Key_Return);
        QCOMPARE(test::currentId(*main), 1);
        // Activation goes through the window system and may arrive late, so this check is retried.
        // The focus is compared after it, because focusWidget() refers to the active window.
        QTRY_COMPARE(QApplication::activeWindow(), main->widget());
        QCOMPARE(QApplication::focusWidget(), main->note());
        QCOMPARE(platform::textbox::selText(main->note()), QStringLiteral("Grace"));
        QVERIFY(window->isVisible());
    }

    void enterOnAFocusedButtonPressesThatButton() {
        auto main = openWithNotes();
        QVERIFY(main);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        QVERIFY(test::becomesActive(window));
        window->txtNoteSearch->setText(QStringLiteral("Grace"));
        // Enter in the text box is Find First, which would end on section 1. Section 3 as the
        // result shows that the focused button got the key instead.
        window->cmdNoteSearch[2]->setFocus();
        QTest::keyClick(window->cmdNoteSearch[2], Qt::Key_Return);
        QCOMPARE(test::currentId(*main), 3);
        window->cmdNoteSearch[1]->setFocus();
        QTest::keyClick(window->cmdNoteSearch[1], Qt::Key_Return);
        QVERIFY(!window->isLoaded());
        QCOMPARE(test::currentId(*main), 3);
    }

    void theExactLettersAreSelectedAcrossLineEnds() {
        auto main = openWithNotes();
        QVERIFY(main);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        // In small letters the exact match moves: section 1 has "Grace" and is selected from 0,
        // while section 5 has "grace" after "line one", the two line end characters and "then ",
        // so 8 + 2 + 5 = 15.
        window->txtNoteSearch->setText(QStringLiteral("grace"));
        window->cmdNoteSearch[0]->click();
        QCOMPARE(test::currentId(*main), 1);
        QCOMPARE(noteSelection(main), (Selection{0, 5}));
        window->cmdNoteSearch[2]->click();
        window->cmdNoteSearch[2]->click();
        QCOMPARE(test::currentId(*main), 5);
        QCOMPARE(noteSelection(main), (Selection{15, 5}));
        QCOMPARE(platform::textbox::selText(main->note()), QStringLiteral("grace"));
    }

    void anEmptyTextIsRefusedAndABlankIsAText() {
        auto main = openWithNotes();
        QVERIFY(main);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        window->cmdNoteSearch[0]->click();
        QCOMPARE(m_services.messages->shown.size(), std::size_t(1));
        QCOMPARE(m_services.messages->shown[0].text, QStringLiteral("Please enter text to search for."));
        QCOMPARE(m_services.messages->shown[0].icon, platform::Icon::Information);
        QCOMPARE(test::currentId(*main), 1);

        // Not trimmed: a blank finds the notes with a blank in them.
        main->cursor().moveNext();
        window->txtNoteSearch->setText(QStringLiteral(" "));
        window->cmdNoteSearch[2]->click();
        QCOMPARE(test::currentId(*main), 3);
    }

    void onlyTheQueryRowsAreSearched() {
        auto main = openWithNotes();
        QVERIFY(main);
        main.queryBar->cmdQuery[0]->click();
        auto* dialog = test::openWindow<search::frmQuery>(*main);
        QVERIFY(dialog);
        // The letter f is in the texts "four" and "five", so the query holds sections 4 and 5. In
        // the whole book Find First would stop at section 1.
        dialog->txtQuery[0]->setText(QStringLiteral("f"));
        dialog->cmdQuery[0]->click();
        QVERIFY(main->state().QueryActive);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        window->txtNoteSearch->setText(QStringLiteral("grace"));
        window->cmdNoteSearch[0]->click();
        QCOMPARE(test::currentId(*main), 5);
    }

    void wildcardsWorkAndAQuoteDoesNoHarm() {
        auto main = openWithNotes({section(1, 3, {}, "a", QStringLiteral("plain")),
                                   section(2, 3, {}, "b", QStringLiteral("it's mine")),
                                   section(3, 3, {}, "c", QStringLiteral("page 12"))});
        QVERIFY(main);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        // The apostrophe has to be taken as a plain character and not end the search text early.
        window->txtNoteSearch->setText(QStringLiteral("it's"));
        window->cmdNoteSearch[0]->click();
        QCOMPARE(test::currentId(*main), 2);
        // Each # stands for one digit, so "page ##" matches "page 12".
        window->txtNoteSearch->setText(QStringLiteral("page ##"));
        window->cmdNoteSearch[0]->click();
        QCOMPARE(test::currentId(*main), 3);
        // The pattern is not in the note itself: selected from the first character.
        QCOMPARE(noteSelection(main), (Selection{0, 7}));
    }

    void theWindowClosesQuietlyWhenTheNotePanelIsOff() {
        auto main = openWithNotes();
        QVERIFY(main);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        // Find has nowhere to show a note now, so the click closes the window and gives no
        // message.
        main->note()->hide(); // View, "&Note Window" switched off
        QVERIFY(main->note()->isHidden());
        window->txtNoteSearch->setText(QStringLiteral("Grace"));
        window->cmdNoteSearch[0]->click();
        QVERIFY(!window->isLoaded());
        QVERIFY(m_services.messages->shown.empty());
    }

    void closeAndEscEndTheWindow() {
        auto main = openWithNotes();
        QVERIFY(main);
        frmNoteSearch* window = openNoteSearch(main);
        QVERIFY(window);
        window->cmdNoteSearch[1]->click();
        QVERIFY(!window->isLoaded());
        // isLoaded() turns false at once, but the object goes later. Waiting until it is gone
        // makes sure that the window found next is a new one, with an empty text box.
        QTRY_VERIFY(!main->widget()->findChild<frmNoteSearch*>());
        window = openNoteSearch(main);
        QVERIFY(window);
        QVERIFY(window->txtNoteSearch->text().isEmpty());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isLoaded());
    }
};

VELMO_TEST(NoteSearchTest)
#include "tst_notesearch.moc"
