// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/BookCursor.h"

#include "data/finding/FindEngine.h"
#include "data/store/Sqlite.h"
#include "platform/WaitCursor.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

namespace velmo::data {

namespace {
// How long a move waits for another program to let go of the book.
constexpr int kBusyWaitMs = 5000;
// How long a slice of a query's count between the events reads at most, and how
// long the count waits before it tries a book another program holds again.
constexpr std::chrono::milliseconds kCountSlice{8};
constexpr int kHeldCountRetryMs = 100;
} // namespace

struct BookCursor::State {
    QString path;
    std::shared_ptr<Book> book;
    bool query = false; // a query is the record source
    // The query's rows by key, in book order. A query first reads only the rows
    // that a page needs (partial): the rest, and with them the count, are read
    // when first asked for.
    mutable std::vector<qint64> rows;
    mutable bool partial = false;
    std::optional<Criterion> source; // the query the rows are of
    bool empty = true;               // the record source holds no rows
    enum class At { Before, Row, After } at = At::Before;
    qint64 key = 0;        // the current row, when at a row
    std::size_t index = 0; // its place in rows, for a query
    bool noMatch = false;
    // The reader's notes not yet in the file, by key. A note whose write failed
    // stays here, is shown as the row's note and is written at the next flush.
    struct Pending {
        QString text;
        std::optional<QString> shown; // the row's note in the file when the reader began
        bool failureTold = false;     // its failure is told once, not at every retry
    };
    std::map<qint64, Pending> pending;
    // The row whose note the panel shows, and that note as the file held it when
    // read for the panel, or as this cursor wrote it since.
    struct ShownNote {
        qint64 key = 0;
        std::optional<QString> note;
    };
    std::optional<ShownNote> panel;
    // The row the cursor stood on when the panel last showed that row's note: the
    // first row of the page the reader sees.
    std::optional<qint64> home;
    bool flushing = false;
    NoteConflictQuestion conflictQuestion;
    // The current row as the file holds it, read when first asked for.
    mutable std::optional<Section> stored;
    mutable qint64 storedKey = 0;
    mutable Section overlay;
    // Another program held the book through a whole wait: every read and move is
    // refused at once until the events of the present step have been handled.
    mutable bool busy = false;
    std::function<void()> told; // tells of the refusal, once the step has ended
    // Reads a partial query's rows on between the events, a slice at a time.
    QTimer counting;

    // Runs a read of the book. One that another program's hold on the file kept
    // out is tried again, under the wait cursor, for a while; should it stay held,
    // the cursor goes back to the row whose note the panel shows (the row of the
    // page the reader sees) and the read's "nothing" is to be taken for no answer.
    template <class Read> auto reading(Read read) const -> decltype(read()) {
        if (busy)
            return {};
        auto result = read();
        if (!book->lastReadBusy())
            return result;
        {
            std::optional<platform::WaitCursor> wait;
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                wait.emplace();
            const QDeadlineTimer deadline(kBusyWaitMs);
            while (book->lastReadBusy() && !deadline.hasExpired())
                result = read();
        }
        if (!book->lastReadBusy())
            return result;
        busy = true;
        if (told)
            told();
        return {};
    }

    // The file holds note for row k now, and so does the panel, if it shows that row.
    void heldInFile(qint64 k, const std::optional<QString>& note) {
        if (panel && panel->key == k)
            panel->note = note;
    }

    bool onRow() const { return !empty && at == At::Row; }
    const Section* storedRow() const {
        if (!onRow())
            return nullptr;
        if (!stored || storedKey != key) {
            std::optional<Section> row = reading([&] { return book->read(key); });
            if (busy)
                return nullptr;
            stored = std::move(row);
            storedKey = key;
        }
        return stored ? &*stored : nullptr;
    }
    // Reads on a partial query's rows from the last one read: all of them, or until
    // the deadline, if given, has passed. A read another program's hold keeps out is
    // waited for as every read is (wait), or left to be tried again later.
    void readOn(std::optional<QDeadlineTimer> until, bool wait) const {
        if (!partial)
            return;
        bool stopped = false;
        const auto read = [&] {
            stopped = false;
            return book->findEngine().forEachAfter(*source,
                                                   rows.empty() ? std::nullopt : std::optional<qint64>(rows.back()),
                                                   [&](qint64 k, const StoredRow&) {
                                                       rows.push_back(k);
                                                       stopped = until && until->hasExpired();
                                                       return !stopped;
                                                   });
        };
        // Rows that could not be read are read on from the last one found when next asked for.
        if (wait) {
            const Status status = reading(read);
            if (!busy)
                partial = !status || stopped;
        } else if (!busy) {
            // Between the events the count does not wait for another program: it tries again later.
            const Status status = book->database().withoutWaiting(read);
            partial = !status || stopped || book->lastReadBusy();
        }
    }
    void complete() const { readOn(std::nullopt, true); }
    bool contains(qint64 k) const {
        if (!query)
            return book && reading([&] { return std::optional<bool>(book->contains(k)); }).value_or(false);
        if (rows.empty() || k > rows.back())
            complete();
        return std::binary_search(rows.begin(), rows.end(), k);
    }
    void standOn(qint64 k) {
        at = At::Row;
        key = k;
        if (query)
            index = std::size_t(std::lower_bound(rows.begin(), rows.end(), k) - rows.begin());
    }
    std::optional<qint64> first() const {
        if (query)
            return rows.empty() ? std::nullopt : std::optional<qint64>(rows.front());
        return book ? reading([&] { return book->first(); }) : std::nullopt;
    }
    std::optional<qint64> last() const {
        complete();
        if (query)
            return rows.empty() ? std::nullopt : std::optional<qint64>(rows.back());
        return book ? reading([&] { return book->last(); }) : std::nullopt;
    }
    std::optional<qint64> next() const {
        if (query && index + 1 >= rows.size())
            complete();
        if (query)
            return index + 1 < rows.size() ? std::optional<qint64>(rows[index + 1]) : std::nullopt;
        return reading([&] { return book->after(key); });
    }
    std::optional<qint64> previous() const {
        if (query)
            return index > 0 ? std::optional<qint64>(rows[index - 1]) : std::nullopt;
        return reading([&] { return book->before(key); });
    }
};

BookCursor::BookCursor(QObject* parent) : QObject(parent), m_state(std::make_unique<State>()) {
    m_state->counting.setInterval(0);
    connect(&m_state->counting, &QTimer::timeout, this, &BookCursor::countSlice);
    m_state->told = [this] {
        State& s = *m_state;
        if (s.home && s.at == State::At::Row)
            s.standOn(*s.home);
        // Told when the present step has ended, so that its remaining moves are refused at once rather than
        // each waiting again, and so that a message box cannot end the refusal in the middle of the step.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_state->busy = false;
                emit bookBusy(QStringLiteral("The book is in use by another program; try again in a moment."));
            },
            Qt::QueuedConnection);
    };
}

BookCursor::~BookCursor() {
    // A note still pending when the program ends is written rather than lost.
    // Whoever listened may be gone by now, so a failure is no longer told: close()
    // first to hear of it.
    blockSignals(true);
    flushNoteAndContinue();
}

void BookCursor::setDatabasePath(const QString& path) {
    m_state->path = path;
}
const QString& BookCursor::databasePath() const {
    return m_state->path;
}

Status BookCursor::open(const Progress& indexing) {
    Book::Options options;
    if (indexing)
        options.progress = [&indexing](int percent) { indexing(percent, 100); };
    auto book = Book::open(m_state->path, options);
    if (!book)
        return Status::failure(book.error());
    open(std::move(*book));
    return {};
}

void BookCursor::open(std::shared_ptr<Book> book) {
    flushNoteAndContinue();
    m_state->pending.clear();
    m_state->panel.reset();
    m_state->home.reset();
    m_state->stored.reset();
    m_state->book = std::move(book);
    if (m_state->path.isEmpty() && m_state->book)
        m_state->path = m_state->book->path();
    refresh();
}

std::shared_ptr<Book> BookCursor::book() const {
    return m_state->book;
}
bool BookCursor::isOpen() const {
    return m_state->book != nullptr;
}

QString BookCursor::recordSource() const {
    if (!m_query)
        return kTable;
    return QStringLiteral("SELECT * FROM tblMain WHERE ") + m_query->toString();
}

void BookCursor::setRecordSource(std::optional<Criterion> query) {
    m_query = std::move(query);
}

void BookCursor::refresh() {
    State& s = *m_state;
    flushNoteAndContinue();
    // The rows are read before anything shown changes: where another program holds
    // the book, the rows shown and their source stay, and the reader is told.
    const bool query = m_query.has_value() && s.book;
    std::vector<qint64> rows;
    bool partial = false;
    if (query) {
        // The first page is shown from the first rows found; the rest follow when asked for.
        constexpr std::size_t kFirstRows = 32;
        const Status read = s.reading([&] {
            rows.clear();
            return s.book->findEngine().forEachAfter(*m_query, std::nullopt, [&rows](qint64 k, const StoredRow&) {
                rows.push_back(k);
                return rows.size() < kFirstRows;
            });
        });
        partial = !read || rows.size() >= kFirstRows;
    }
    std::optional<qint64> first;
    if (query)
        first = rows.empty() ? std::nullopt : std::optional<qint64>(rows.front());
    else if (s.book)
        first = s.reading([&] { return s.book->first(); });
    if (s.busy) {
        m_query = s.query ? s.source : std::nullopt;
        return;
    }
    s.query = query;
    s.rows = std::move(rows);
    s.partial = partial;
    s.source = query ? m_query : std::nullopt;
    s.empty = !first;
    s.at = State::At::Before;
    if (first)
        s.standOn(*first);
    s.noMatch = false;
    if (s.partial)
        s.counting.start(0);
    else
        s.counting.stop();
    emit repositioned();
}

void BookCursor::countSlice() {
    State& s = *m_state;
    if (s.partial)
        s.readOn(QDeadlineTimer(kCountSlice), false);
    if (s.partial) {
        s.counting.setInterval(s.book && s.book->lastReadBusy() ? kHeldCountRetryMs : 0);
        return;
    }
    s.counting.stop();
    emit counted();
}

bool BookCursor::countKnown() const {
    return !m_state->partial;
}

bool BookCursor::readOn(std::chrono::milliseconds budget) {
    const State& s = *m_state;
    s.readOn(QDeadlineTimer(budget), true);
    return !s.partial;
}

bool BookCursor::eof() const {
    return m_state->empty || m_state->at == State::At::After;
}
bool BookCursor::isBusy() const {
    return m_state->busy;
}
bool BookCursor::bof() const {
    return m_state->empty || m_state->at == State::At::Before;
}
int BookCursor::recordCount() const {
    const State& s = *m_state;
    s.complete();
    if (s.query)
        return int(s.rows.size());
    return s.book ? int(s.book->size()) : 0;
}

const Section* BookCursor::current() const {
    const State& s = *m_state;
    const Section* row = s.storedRow();
    if (!row)
        return nullptr;
    const auto edit = s.pending.find(s.key);
    if (edit == s.pending.end())
        return row;
    s.overlay = *row;
    s.overlay.note = edit->second.text;
    return &s.overlay;
}

QVariant BookCursor::field(QStringView name) const {
    const Section* row = current();
    const auto which = fieldNamed(name);
    if (!row || !which)
        return {};
    return row->value(*which);
}

namespace {
enum class Direction { First, Next, Previous, Last };
}

void BookCursor::moveTo(std::optional<qint64> key, bool pastTheEnd) {
    State& s = *m_state;
    // A move the book's other user kept out leaves the cursor where it was.
    if (s.busy)
        return;
    flushNoteAndContinue();
    if (key)
        s.standOn(*key);
    else
        s.at = pastTheEnd ? State::At::After : State::At::Before;
    s.noMatch = false;
    emit repositioned();
}

void BookCursor::moveFirst() {
    moveTo(m_state->first(), false);
}

void BookCursor::moveLast() {
    moveTo(m_state->last(), false);
}

// Stepping on from the last row stands past it; from past it, stays there.
void BookCursor::moveNext() {
    const State& s = *m_state;
    if (s.empty || s.at == State::At::After)
        return moveTo(std::nullopt, true);
    moveTo(s.at == State::At::Before ? s.first() : s.next(), true);
}

void BookCursor::movePrevious() {
    const State& s = *m_state;
    if (s.empty || s.at == State::At::Before)
        return moveTo(std::nullopt, false);
    moveTo(s.at == State::At::After ? s.last() : s.previous(), false);
}

bool BookCursor::findFirst(const Criterion& criterion) {
    return find(criterion, int(Direction::First));
}
bool BookCursor::findNext(const Criterion& criterion) {
    return find(criterion, int(Direction::Next));
}
bool BookCursor::findPrevious(const Criterion& criterion) {
    return find(criterion, int(Direction::Previous));
}
bool BookCursor::findLast(const Criterion& criterion) {
    return find(criterion, int(Direction::Last));
}

bool BookCursor::find(const Criterion& criterion, int direction) {
    State& s = *m_state;
    // The reader's note goes to the book first, so that a note search sees it.
    flushNoteAndContinue();
    using At = State::At;
    const auto way = Direction(direction);
    const bool forward = way == Direction::First || way == Direction::Next;
    // Where the find starts: after or before the current row, or at an end.
    std::optional<qint64> from;
    bool none = s.empty;
    if (way == Direction::Next) {
        none = none || s.at == At::After;
        if (s.at == At::Row)
            from = s.key;
    } else if (way == Direction::Previous) {
        none = none || s.at == At::Before;
        if (s.at == At::Row)
            from = s.key;
    }
    std::optional<qint64> found;
    if (!none) {
        std::function<bool(qint64)> within;
        s.complete();
        if (s.query)
            within = [&s](qint64 key) { return std::binary_search(s.rows.begin(), s.rows.end(), key); };
        found = s.reading([&] {
            return s.book->findEngine().find(
                criterion, from, forward ? FindEngine::Direction::Forward : FindEngine::Direction::Backward, within);
        });
        // A book another program holds was not searched: no answer, and the reader is told so.
        if (s.busy)
            return false;
    }
    if (found)
        s.standOn(*found);
    s.noMatch = !found;
    emit repositioned();
    return found.has_value();
}

bool BookCursor::noMatch() const {
    return m_state->noMatch;
}

BookCursor::Mark BookCursor::bookmark() const {
    const State& s = *m_state;
    return s.onRow() ? Mark(s.key) : Mark(-1);
}

void BookCursor::rereadNotes() {
    State& s = *m_state;
    flushNoteAndContinue();
    s.stored.reset();
    s.panel.reset();
    emit repositioned();
}

bool BookCursor::setBookmark(Mark mark) {
    State& s = *m_state;
    const bool known = !s.empty && s.contains(mark);
    if (s.busy)
        return false;
    if (known) {
        flushNoteAndContinue();
        s.standOn(mark);
    }
    s.noMatch = false;
    emit repositioned();
    return known;
}

void BookCursor::editNote(const QString& text) {
    const State& s = *m_state;
    if (s.onRow())
        editNote(Mark(s.key), text);
}

void BookCursor::editNote(Mark row, const QString& text) {
    State& s = *m_state;
    if (!s.book || row < 0)
        return;
    const auto edit = s.pending.find(row);
    // The note the reader began from; the row is read only when the panel has not shown it, so that an edit
    // is kept while another program holds the book.
    std::optional<QString> shown;
    if (edit != s.pending.end()) {
        shown = edit->second.shown;
    } else if (s.panel && s.panel->key == row) {
        shown = s.panel->note;
    } else if (const std::optional<Section> stored = s.reading([&] { return s.book->read(row); })) {
        shown = stored->note;
    } else {
        return;
    }
    // Typing a note back to what the file holds leaves nothing to write.
    const bool unchanged = shown ? *shown == text : text.isEmpty();
    if (unchanged) {
        s.pending.erase(row);
    } else if (edit == s.pending.end()) {
        s.pending[row] = State::Pending{text, shown, false};
    } else {
        edit->second.text = text;
    }
}

std::optional<QString> BookCursor::noteToShow() {
    const State& s = *m_state;
    if (!current())
        return std::nullopt;
    return noteToShow(Mark(s.key));
}

std::optional<QString> BookCursor::noteToShow(Mark row) {
    State& s = *m_state;
    if (!s.book || row < 0)
        return std::nullopt;
    std::optional<QString> note;
    std::optional<QString> shown;
    const auto edit = s.pending.find(row);
    if (s.onRow() && row == s.key) {
        const Section* at = current();
        if (!at)
            return std::nullopt;
        note = at->note;
        shown = edit != s.pending.end() ? edit->second.shown : at->note;
        s.home = row;
    } else {
        const std::optional<Section> stored = s.reading([&] { return s.book->read(row); });
        if (!stored)
            return std::nullopt;
        note = edit != s.pending.end() ? std::optional<QString>(edit->second.text) : stored->note;
        shown = edit != s.pending.end() ? edit->second.shown : stored->note;
    }
    s.panel = State::ShownNote{row, shown};
    return note;
}

bool BookCursor::hasPendingNote() const {
    return !m_state->pending.empty();
}

void BookCursor::setNoteConflictQuestion(NoteConflictQuestion question) {
    m_state->conflictQuestion = std::move(question);
}

void BookCursor::flushNoteAndContinue() {
    // A note that cannot be written stays pending, and noteWriteFailed() has told of it.
    static_cast<void>(flushNote());
}

Status BookCursor::flushNote() {
    State& s = *m_state;
    // A message about one note lets other events run, which may ask for a flush again.
    if (!s.book || s.pending.empty() || s.flushing)
        return {};
    // A query's rows are all read before a note changes what it finds.
    s.complete();
    s.flushing = true;
    Status outcome;
    QStringList newFailures;
    std::vector<qint64> changedElsewhere;
    const auto failed = [&](State::Pending& note, const Status& written) {
        if (outcome)
            outcome = written;
        if (!note.failureTold) {
            note.failureTold = true;
            newFailures << written.error();
        }
    };
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        const auto written = s.book->writeNote(it->first, it->second.text, it->second.shown);
        if (!written) {
            failed(it->second, Status::failure(written.error()));
            ++it;
        } else if (*written == NoteWrite::ChangedElsewhere) {
            changedElsewhere.push_back(it->first);
            ++it;
        } else {
            s.heldInFile(it->first, it->second.text);
            it = s.pending.erase(it);
        }
    }
    s.stored.reset();
    // The book holds the other program's note as the row's note now; the reader
    // decides whether theirs goes over it.
    for (const qint64 key : changedElsewhere) {
        const auto note = s.pending.find(key);
        const auto row = s.book->read(key);
        const std::optional<QString> stored = row ? row->note : std::nullopt;
        // The other program wrote the very note the reader typed: nothing to choose between.
        if (stored == note->second.text) {
            s.heldInFile(key, stored);
            s.pending.erase(note);
            continue;
        }
        const bool writeOver = s.conflictQuestion && s.conflictQuestion(Mark(key), stored);
        if (!writeOver) {
            s.heldInFile(key, stored);
            s.pending.erase(note);
            continue;
        }
        const auto written = s.book->writeNote(key, note->second.text, stored);
        if (written && *written == NoteWrite::Written) {
            s.heldInFile(key, note->second.text);
            s.pending.erase(note);
        } else if (!written) {
            failed(note->second, Status::failure(written.error()));
        } else {
            note->second.shown = stored;
        }
    }
    s.stored.reset();
    s.flushing = false;
    for (const QString& failure : newFailures)
        emit noteWriteFailed(failure);
    return outcome;
}

void BookCursor::close() {
    State& s = *m_state;
    if (!s.book)
        return;
    flushNoteAndContinue();
    // A note that cannot be written even now has been reported by noteWriteFailed().
    s.book.reset();
    s.rows.clear();
    s.partial = false;
    s.counting.stop();
    s.source.reset();
    s.query = false;
    s.empty = true;
    s.at = State::At::Before;
    s.stored.reset();
    s.pending.clear();
    s.panel.reset();
    s.home.reset();
    s.noMatch = false;
}

} // namespace velmo::data
