// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/Criterion.h"
#include "data/store/Book.h"
#include "data/store/Progress.h"
#include "platform/Result.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::data {

// The book cursor: the main window's data source over tblMain or over a query.
//
// Every change of the current row (a move, a find that succeeds or fails, setting
// a mark, a refresh) raises repositioned() synchronously, before the call that
// caused it returns, so the caller can read the flags right after a find.
class BookCursor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookCursor)

public:
    static inline const QString kTable = QStringLiteral("tblMain");
    using Mark = qint64; // opaque; a row of the book (its key)

    explicit BookCursor(QObject* parent = nullptr);
    ~BookCursor() override;

    void setDatabasePath(const QString& path);
    const QString& databasePath() const;
    // Opens the book at the database path on "tblMain", first row current. A book that gains its find index
    // on the way tells indexing the share of it made (of 100).
    Status open(const Progress& indexing = {});
    // Opens over a book that is already open (the feast wizard's own data source).
    void open(std::shared_ptr<Book> book);
    std::shared_ptr<Book> book() const;
    bool isOpen() const;

    // "tblMain", or the text of the query in force.
    QString recordSource() const;
    bool isTable() const { return !m_query.has_value(); }
    // The query in force, if any.
    const std::optional<Criterion>& query() const { return m_query; }
    // std::nullopt stands for "tblMain". Takes effect at refresh().
    void setRecordSource(std::optional<Criterion> query);
    // Re-reads the record source; its first row becomes current.
    void refresh();

    bool eof() const; // stepped past the last row
    bool bof() const; // stepped before the first row
    // Another program has held the book through a move's whole wait (some
    // seconds): the move left the cursor on the row whose note the panel shows, and
    // every move and read is refused at once, the cursor staying there, until the
    // events of the present step are handled; then bookBusy() is raised.
    bool isBusy() const;
    // How many rows the record source holds. A query reads the rest of its rows
    // first, if they are not read yet.
    int recordCount() const;
    // Whether every row of the record source has been read, so that recordCount()
    // answers at once. After refresh() a query's rows past its first page are read
    // a slice at a time between the events (keys and paint go on meanwhile), and
    // counted() is raised once they all are; a book another program holds is tried
    // again a little later.
    bool countKnown() const;
    // Reads on a query's rows for about budget at most; true once all are read.
    bool readOn(std::chrono::milliseconds budget);
    // The current row, or nullptr at EOF / BOF.
    const Section* current() const;
    // A column of the current row by name, without regard to case; null at EOF / BOF.
    QVariant field(QStringView name) const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // Each find tells whether it landed on a row: the no-match flag alone cannot,
    // once the redraw that the find's reposition notice runs has moved the cursor.
    bool findFirst(const Criterion& criterion);
    bool findNext(const Criterion& criterion);
    bool findPrevious(const Criterion& criterion);
    bool findLast(const Criterion& criterion);
    // True after a find that found nothing; the cursor then stayed where it was.
    bool noMatch() const;

    // The mark of the current row, or -1 at EOF / BOF. A mark names a row of the
    // book, so it stays good across refresh() and in a second cursor over the same
    // book. Setting the mark of a row that is not in the record source (or -1)
    // leaves the cursor where it is and returns false; repositioned() is raised
    // either way.
    Mark bookmark() const;
    bool setBookmark(Mark mark);

    // The note panel is bound to the current row's note: an edit is written when
    // the cursor leaves the row (before repositioned() is raised), before any
    // find (so that a note search sees it), or when flushNote() or close() is
    // called. A write that fails raises noteWriteFailed(), once for each note that
    // fails; the reader's text is kept, read back as the row's note, and written
    // at the next flush. Call close() before the cursor goes: its destructor still
    // writes a pending note but can no longer tell of a failure.
    void editNote(const QString& text);
    // The current row's note as the note panel is to show it (the reader's edit,
    // if one is pending). An edit of the row is then written only over the note
    // read here, or over the one this cursor wrote since: the page may be read
    // again meanwhile, and the reader has not been shown what another program
    // wrote into the file since.
    std::optional<QString> noteToShow();
    // The same for any row of the book, so that the panel can show and edit the
    // note of another section of the page while the cursor stays on its first:
    // the edit is kept with the others and written by the same flushes. The row
    // the cursor stands on when the panel shows its note stays the one it goes
    // back to when another program holds the book.
    void editNote(Mark row, const QString& text);
    std::optional<QString> noteToShow(Mark row);
    bool hasPendingNote() const;
    Status flushNote();
    // The same for a caller that goes on whatever the outcome: the note panel hears
    // of a failure through noteWriteFailed().
    void flushNoteAndContinue();
    // Reads the current row again, its note too: the notes in the file were changed
    // by a write of the program's own beside this cursor (a restore of notes).
    void rereadNotes();

    // Asked during a flush when another program changed a row's note in the file
    // after it was read here: stored is the file's note now. True writes the
    // reader's edit over it; false gives the edit up, and the row shows the file's
    // note. Without a question the file's note is kept.
    using NoteConflictQuestion = std::function<bool(Mark row, const std::optional<QString>& stored)>;
    void setNoteConflictQuestion(NoteConflictQuestion question);
    void close();

signals:
    void repositioned();
    // A note could not be written; the edit is kept and tried again later. Raised
    // once for each note whose write fails, not again while it is retried.
    void noteWriteFailed(const QString& message);
    // A move or read was kept out by another program holding the book (see isBusy()).
    void bookBusy(const QString& message);
    // Every row of the query in force has been read: its count is known.
    void counted();

private:
    bool find(const Criterion& criterion, int direction);
    void countSlice();
    void moveTo(std::optional<qint64> key, bool pastTheEnd);

    struct State;
    std::unique_ptr<State> m_state;
    std::optional<Criterion> m_query;
};

} // namespace velmo::data
