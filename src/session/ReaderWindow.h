// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAction;
class QPlainTextEdit;
class QWidget;

namespace velmo::data {
class BookCursor;
}

namespace velmo::session {

struct State;

// What the other windows need of the reader's main window, and all they see of
// it: the book cursor, the page text and its selection, the note, the redraw, the
// bookmark menu and the run's shared state. The windows it opens come to the
// front through platform::showOnce. The main window implements it; the
// windows of search, navigation, output, feast and settings are handed it.
class ReaderWindow {
public:
    virtual ~ReaderWindow() = default;

    // The main window itself: the parent of the windows it opens and of their messages.
    virtual QWidget* widget() = 0;
    // The window's caption, as the page set it.
    virtual QString caption() const = 0;

    // The book cursor (datMain).
    virtual data::BookCursor* bookCursor() = 0;
    // The page text (txtMain), read and selected through platform::textbox.
    virtual QPlainTextEdit* pageText() = 0;
    // The note panel (txtNote).
    virtual QPlainTextEdit* noteText() = 0;
    // Puts text in the find bar's box, as the query does with its first text.
    virtual void setFindText(const QString& text) = 0;

    // Draws the page anew from the cursor's current row.
    virtual void WriteTextToScreen() = 0;
    // Copies the settings' fonts and colours to the page and the note, then redraws.
    virtual void ApplyDisplaySettings() = 0;
    // Puts the check mark of "&Sections per page" on item k alone.
    virtual void checkParagraphsPerPage(int k) = 0;
    // Item index of the BookMark menu (3 to 11 are the slots' items).
    virtual QAction* bookmarkMenuItem(int index) = 0;

    // What the windows of this run share.
    virtual State& state() = 0;

protected:
    ReaderWindow() = default;
    ReaderWindow(const ReaderWindow&) = default;
    ReaderWindow& operator=(const ReaderWindow&) = default;
};

} // namespace velmo::session
