// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/ReaderWindow.h"

#include "platform/TextBox.h"

#include <QPlainTextEdit>

namespace velmo::session {

std::shared_ptr<data::Book> ReaderWindow::book() const {
    return bookCursor().book();
}

bool ReaderWindow::bookOpen() const {
    return bookCursor().isOpen();
}

const data::Section* ReaderWindow::currentSection() const {
    return bookCursor().current();
}

QVariant ReaderWindow::currentField(QStringView name) const {
    return bookCursor().field(name);
}

ReaderWindow::Key ReaderWindow::currentKey() const {
    return bookCursor().bookmark();
}

bool ReaderWindow::pastLastRow() const {
    return bookCursor().eof();
}

// Hands out a reference, not a copy, so a caller that needs the old query after showRows must copy
// it first.
const std::optional<data::Criterion>& ReaderWindow::shownQuery() const {
    return bookCursor().query();
}

QString ReaderWindow::recordSource() const {
    return bookCursor().recordSource();
}

int ReaderWindow::shownRowCount() const {
    return bookCursor().recordCount();
}

bool ReaderWindow::moveToKey(Key key) {
    return bookCursor().setBookmark(key);
}

bool ReaderWindow::moveToFirstMatch(const data::Criterion& criterion) {
    return bookCursor().findFirst(criterion);
}

bool ReaderWindow::moveToNextMatch(const data::Criterion& criterion) {
    return bookCursor().findNext(criterion);
}

bool ReaderWindow::moveToPreviousMatch(const data::Criterion& criterion) {
    return bookCursor().findPrevious(criterion);
}

bool ReaderWindow::moveToLastMatch(const data::Criterion& criterion) {
    return bookCursor().findLast(criterion);
}

bool ReaderWindow::bookHeld() const {
    return bookCursor().isBusy();
}

void ReaderWindow::moveToFirstRow() {
    bookCursor().moveFirst();
}

void ReaderWindow::moveToNextRow() {
    bookCursor().moveNext();
}

// The query is taken by value, so even the result of shownQuery() can be passed in: it is copied
// before the cursor changes.
void ReaderWindow::showRows(std::optional<data::Criterion> query) {
    data::BookCursor& cursor = bookCursor();
    cursor.setRecordSource(std::move(query));
    // Must follow setRecordSource, so that the refresh works on the new query and not on the
    // previous one.
    cursor.refresh();
}

// Not const, because asking may read more rows. frmQuery allows 8 ms: on true it tells the count
// at once, on false it waits through whenCounted.
bool ReaderWindow::shownRowsCounted(std::chrono::milliseconds budget) {
    return bookCursor().readOn(budget);
}

void ReaderWindow::whenCounted(QObject* context, std::function<void()> counted) {
    // The connection goes after its first call, or earlier with context. A count signalled before
    // this call is not repeated, so ask shownRowsCounted first. Nothing ties the call to one
    // query, which is why tellCountWhenKnown compares recordSource() before it reports.
    QObject::connect(&bookCursor(), &data::BookCursor::counted, context, std::move(counted), Qt::SingleShotConnection);
}

void ReaderWindow::whenMoved(QObject* context, std::function<void()> moved) {
    // Unlike whenCounted this stays connected, and every call adds another connection, so a
    // context registered twice is called twice for each move.
    QObject::connect(&bookCursor(), &data::BookCursor::repositioned, context, std::move(moved));
}

void ReaderWindow::saveNote() {
    bookCursor().flushNoteAndContinue();
}

void ReaderWindow::rereadNotes() {
    bookCursor().rereadNotes();
}

QString ReaderWindow::pageText() const {
    return platform::textbox::text(pageBox());
}

int ReaderWindow::pageSelectionStart() const {
    return platform::textbox::selStart(pageBox());
}

int ReaderWindow::pageSelectionLength() const {
    return platform::textbox::selLength(pageBox());
}

QString ReaderWindow::pageSelectedText() const {
    return platform::textbox::selText(pageBox());
}

void ReaderWindow::selectOnPage(int start, int length) {
    platform::textbox::select(pageBox(), start, length);
}

void ReaderWindow::focusPage() {
    pageBox()->setFocus();
}

QString ReaderWindow::noteText() const {
    return platform::textbox::text(noteBox());
}

bool ReaderWindow::noteAvailable() const {
    const QPlainTextEdit* note = noteBox();
    // isHidden() tells whether the panel itself was put away, where isVisible() would also be
    // false while the main window is not shown.
    return !note->isHidden() && note->isEnabled();
}

void ReaderWindow::selectInNote(int start, int length) {
    QPlainTextEdit* note = noteBox();
    // Focus does not activate the window, so frmNoteSearch activates the main window before it
    // calls this.
    note->setFocus();
    platform::textbox::select(note, start, length);
}

} // namespace velmo::session
