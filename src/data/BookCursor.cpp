#include "data/BookCursor.h"

#include "data/FindIndex.h"

#include <algorithm>
#include <map>

namespace velmo::data {

struct BookCursor::State {
    QString path;
    std::shared_ptr<Book> book;
    std::vector<int> rows; // the record source: indexes into the book, in book order
    int pos = -1;          // into rows; -1 before the first, rows.size() past the last
    bool noMatch = false;
    // The reader's notes not yet in the file, by book index. A note whose write
    // failed stays here, is shown as the row's note and is written at the next flush.
    struct Pending {
        QString text;
        bool failureTold = false; // its failure is told once, not at every retry
    };
    std::map<int, Pending> pending;
    bool flushing = false;
    NoteConflictQuestion conflictQuestion;
    mutable Section overlay;

    int count() const { return int(rows.size()); }
    bool onRow() const { return pos >= 0 && pos < count(); }
};

BookCursor::BookCursor(QObject* parent) : QObject(parent), m_state(std::make_unique<State>()) {}

BookCursor::~BookCursor() {
    // A note still pending when the program ends is written rather than lost.
    // Whoever listened may be gone by now, so a failure is no longer told: close()
    // first to hear of it.
    blockSignals(true);
    flushNote();
}

void BookCursor::setDatabasePath(const QString& path) {
    m_state->path = path;
}
const QString& BookCursor::databasePath() const {
    return m_state->path;
}

Status BookCursor::open() {
    auto book = Book::open(m_state->path);
    if (!book)
        return Status::failure(book.error());
    open(std::move(*book));
    return {};
}

void BookCursor::open(std::shared_ptr<Book> book) {
    flushNote();
    m_state->pending.clear();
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
    flushNote();
    s.rows.clear();
    if (s.book) {
        const int size = s.book->size();
        if (!m_query) {
            s.rows.resize(std::size_t(size));
            for (int i = 0; i < size; ++i)
                s.rows[std::size_t(i)] = i;
        } else {
            const auto matches = s.book->findIndex().matchSet(*m_query);
            for (int i = 0; i < size; ++i) {
                if ((*matches)[std::size_t(i)])
                    s.rows.push_back(i);
            }
        }
    }
    s.pos = s.rows.empty() ? -1 : 0;
    s.noMatch = false;
    emit repositioned();
}

bool BookCursor::eof() const {
    return m_state->rows.empty() || m_state->pos >= m_state->count();
}
bool BookCursor::bof() const {
    return m_state->rows.empty() || m_state->pos < 0;
}
int BookCursor::recordCount() const {
    return m_state->count();
}

const Section* BookCursor::current() const {
    const State& s = *m_state;
    if (!s.onRow())
        return nullptr;
    const int index = s.rows[std::size_t(s.pos)];
    const Section& row = s.book->row(index);
    const auto edit = s.pending.find(index);
    if (edit == s.pending.end())
        return &row;
    s.overlay = row;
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

void BookCursor::moveFirst() {
    flushNote();
    m_state->pos = m_state->rows.empty() ? -1 : 0;
    m_state->noMatch = false;
    emit repositioned();
}

void BookCursor::moveLast() {
    flushNote();
    m_state->pos = m_state->count() - 1;
    m_state->noMatch = false;
    emit repositioned();
}

void BookCursor::moveNext() {
    flushNote();
    m_state->pos = std::min(m_state->pos + 1, m_state->count());
    m_state->noMatch = false;
    emit repositioned();
}

void BookCursor::movePrevious() {
    flushNote();
    m_state->pos = std::max(m_state->pos - 1, -1);
    m_state->noMatch = false;
    emit repositioned();
}

// The position of the first row the find lands on, or -1.
static int findRow(const std::vector<int>& rows, const MatchSet& matches, int pos, Direction direction) {
    const int count = int(rows.size());
    const auto hit = [&](int i) { return matches[std::size_t(rows[std::size_t(i)])] != 0; };
    switch (direction) {
    case Direction::First:
        pos = -1;
        [[fallthrough]];
    case Direction::Next:
        for (int i = std::max(pos + 1, 0); i < count; ++i) {
            if (hit(i))
                return i;
        }
        return -1;
    case Direction::Last:
        pos = count;
        [[fallthrough]];
    case Direction::Previous:
        for (int i = std::min(pos - 1, count - 1); i >= 0; --i) {
            if (hit(i))
                return i;
        }
        return -1;
    }
    return -1;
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
    flushNote();
    int found = -1;
    if (s.book && !s.rows.empty()) {
        const auto matches = s.book->findIndex().matchSet(criterion);
        found = findRow(s.rows, *matches, s.pos, Direction(direction));
    }
    if (found >= 0)
        s.pos = found;
    s.noMatch = found < 0;
    emit repositioned();
    return found >= 0;
}

bool BookCursor::noMatch() const {
    return m_state->noMatch;
}

BookCursor::Mark BookCursor::bookmark() const {
    const State& s = *m_state;
    return s.onRow() ? Mark(s.rows[std::size_t(s.pos)]) : Mark(-1);
}

bool BookCursor::setBookmark(Mark mark) {
    State& s = *m_state;
    const auto at = std::lower_bound(s.rows.begin(), s.rows.end(), mark);
    const bool known = mark >= 0 && at != s.rows.end() && *at == mark;
    if (known) {
        flushNote();
        s.pos = int(at - s.rows.begin());
    }
    s.noMatch = false;
    emit repositioned();
    return known;
}

void BookCursor::editNote(const QString& text) {
    State& s = *m_state;
    if (!s.onRow())
        return;
    const int index = s.rows[std::size_t(s.pos)];
    const std::optional<QString>& stored = s.book->row(index).note;
    // Typing a note back to what the file holds leaves nothing to write.
    const bool unchanged = stored ? *stored == text : text.isEmpty();
    if (unchanged)
        s.pending.erase(index);
    else
        s.pending[index].text = text;
}

bool BookCursor::hasPendingNote() const {
    return !m_state->pending.empty();
}

void BookCursor::setNoteConflictQuestion(NoteConflictQuestion question) {
    m_state->conflictQuestion = std::move(question);
}

Status BookCursor::flushNote() {
    State& s = *m_state;
    // A message about one note lets other events run, which may ask for a flush again.
    if (!s.book || s.pending.empty() || s.flushing)
        return {};
    s.flushing = true;
    Status outcome;
    QStringList newFailures;
    std::vector<int> changedElsewhere;
    const auto failed = [&](State::Pending& note, const Status& written) {
        if (outcome)
            outcome = written;
        if (!note.failureTold) {
            note.failureTold = true;
            newFailures << written.error();
        }
    };
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        const auto written = s.book->writeNote(it->first, it->second.text);
        if (!written) {
            failed(it->second, Status::failure(written.error()));
            ++it;
        } else if (*written == NoteWrite::ChangedElsewhere) {
            changedElsewhere.push_back(it->first);
            ++it;
        } else {
            it = s.pending.erase(it);
        }
    }
    // The book now holds the other program's note as the row's note; the reader
    // decides whether theirs goes over it.
    for (const int index : changedElsewhere) {
        const auto note = s.pending.find(index);
        const bool writeOver = s.conflictQuestion && s.conflictQuestion(Mark(index), s.book->row(index).note);
        if (!writeOver) {
            s.pending.erase(note);
            continue;
        }
        const auto written = s.book->writeNote(index, note->second.text);
        if (written && *written == NoteWrite::Written)
            s.pending.erase(note);
        else if (!written)
            failed(note->second, Status::failure(written.error()));
    }
    s.flushing = false;
    for (const QString& failure : newFailures)
        emit noteWriteFailed(failure);
    return outcome;
}

void BookCursor::close() {
    State& s = *m_state;
    if (!s.book)
        return;
    flushNote();
    // A note that cannot be written even now has been reported by noteWriteFailed().
    s.book.reset();
    s.rows.clear();
    s.pending.clear();
    s.pos = -1;
    s.noMatch = false;
}

} // namespace velmo::data
