// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/BookCursor.h"
#include "platform/OpenWindows.h"

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QPlainTextEdit;
class QWidget;

namespace velmo::data {
class Book;
class Criterion;
struct Section;
} // namespace velmo::data

namespace velmo::settings {
class Store;
}

namespace velmo::session {

struct State;

// What the other windows need of the reader's main window, and all they see of
// it: operations on the book cursor's place, on the page text and its selection
// and on the note, the redraw, a word when the bookmarks change, and the run's
// shared state. The windows it opens come to the front through its
// openWindows(), and go with it. The main window implements it; the windows of search,
// navigation, output, feast and settings are handed it.
//
// The operations on the cursor, the page and the note are the same for every
// reader and are made here over the three parts an implementation hands in.
class ReaderWindow {
public:
    using Key = data::BookCursor::Mark;

    virtual ~ReaderWindow() = default;

    // The main window itself: the parent of the windows it opens and of their messages.
    virtual QWidget* widget() = 0;
    // The window's caption, as the page set it.
    virtual QString caption() const = 0;

    // The book the reader has open; empty when none is.
    std::shared_ptr<data::Book> book() const;
    bool bookOpen() const;
    // The cursor's current section, or nullptr past either end of its rows.
    const data::Section* currentSection() const;
    // A column of the current section by name, without regard to case; null past either end.
    QVariant currentField(QStringView name) const;
    // The key of the current section, or -1 past either end.
    Key currentKey() const;
    // Past the last of the rows shown (after moveToNextRow from the last).
    bool pastLastRow() const;
    // The query whose rows are shown; empty while the whole book is.
    const std::optional<data::Criterion>& shownQuery() const;
    // "tblMain", or the text of the query shown.
    QString recordSource() const;
    // How many rows are shown.
    int shownRowCount() const;
    // Whether every row shown has been read, so that shownRowCount() answers at once:
    // it reads on for up to budget first. The rest are read between the events.
    bool shownRowsCounted(std::chrono::milliseconds budget);
    // Calls back once, while context lives, when the rows of the query shown have all been read.
    void whenCounted(QObject* context, std::function<void()> counted);

    // Each move below raises the reader's reposition (the page redrawn, the flags
    // set) before it returns, as a move of the cursor's own buttons does.
    // Makes the section of that key current; false, staying put, when it is not among the rows shown.
    bool moveToKey(Key key);
    // The first, the next, the previous or the last row that matches; false, staying put, when none does.
    bool moveToFirstMatch(const data::Criterion& criterion);
    bool moveToNextMatch(const data::Criterion& criterion);
    bool moveToPreviousMatch(const data::Criterion& criterion);
    bool moveToLastMatch(const data::Criterion& criterion);
    // Another program held the book through the last move or find, which was refused:
    // the reader is told of it once the present step ends, and nothing moved.
    bool bookHeld() const;
    void moveToFirstRow();
    void moveToNextRow();
    // Shows the rows of the query, or the whole book when there is none; the first row becomes current.
    void showRows(std::optional<data::Criterion> query);
    // Calls back after every change of the current row while context lives.
    void whenMoved(QObject* context, std::function<void()> moved);

    // Writes the reader's pending note now, a failure told as any note write's is, and goes on.
    void saveNote();
    // Reads every note anew from the book (another window has written them).
    void rereadNotes();

    // The page text as the page was drawn, CR LF and all, and its selection in characters of it.
    QString pageText() const;
    int pageSelectionStart() const;
    int pageSelectionLength() const;
    QString pageSelectedText() const;
    // Selects length characters of the page text from start (both clamped to the text).
    void selectOnPage(int start, int length);
    void focusPage();
    // Selects length characters of the page text from start and marks them as the find's hit.
    virtual void showFindHit(int start, int length) = 0;

    // The note panel's text, and whether the panel is shown and can take the keys.
    QString noteText() const;
    bool noteAvailable() const;
    // Selects length characters of the note from start and gives the note the keys.
    void selectInNote(int start, int length);

    // Puts text in the find bar's box, as the query does with its first text.
    virtual void setFindText(const QString& text) = 0;
    // Draws the page anew from the cursor's current row.
    virtual void WriteTextToScreen() = 0;
    // Copies the settings' fonts and colours to the page and the note, then redraws.
    virtual void ApplyDisplaySettings() = 0;
    // Puts the check mark of "&Sections per page" on item k alone.
    virtual void checkParagraphsPerPage(int k) = 0;
    // The bookmark slots have changed: the reader shows them anew in its menu.
    virtual void bookmarksChanged() = 0;

    // What the windows of this run share.
    virtual State& state() = 0;
    // The windows this main window has open, one of each kind.
    virtual platform::OpenWindows& openWindows() = 0;
    // The run's preferences, its bookmark slots and the other values kept between windows.
    virtual settings::Store& store() = 0;

protected:
    ReaderWindow() = default;
    ReaderWindow(const ReaderWindow&) = default;
    ReaderWindow& operator=(const ReaderWindow&) = default;

    // The parts the operations work on: the book cursor (datMain), the page text
    // (txtMain) and the note panel (txtNote). The cursor lives as long as the reader.
    virtual data::BookCursor& bookCursor() = 0;
    virtual const data::BookCursor& bookCursor() const = 0;
    virtual QPlainTextEdit* pageBox() const = 0;
    virtual QPlainTextEdit* noteBox() const = 0;
};

} // namespace velmo::session
