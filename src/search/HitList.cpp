// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/HitList.h"

#include "data/finding/FindEngine.h"
#include "data/finding/FindText.h"
#include "platform/TextBox.h"

#include <algorithm>

namespace velmo::search {

namespace {
// The earliest hit of any of the patterns in text: [start, end), or none.
std::optional<std::pair<qsizetype, qsizetype>> earliest(const QString& text,
                                                        const std::vector<data::LikePattern>& patterns) {
    std::optional<std::pair<qsizetype, qsizetype>> first;
    for (const data::LikePattern& pattern : patterns) {
        // Only each pattern's front span competes. The strict comparison keeps the earlier
        // pattern's span when two patterns hit at the same start, whatever their lengths.
        const auto spans = pattern.occurrences(text);
        if (!spans.empty() && (!first || spans.front().first < first->first))
            first = spans.front();
    }
    return first;
}

// The text is single-lined before it is matched, so every offset counts in the line that is cut
// and shown, not in the text passed in.
HitRow contextAround(const QString& text, const std::vector<data::LikePattern>& patterns, int radius) {
    const QString line = platform::textbox::singleLine(text);
    HitRow row;
    const auto hit = earliest(line, patterns);
    // With no hit both ends are 0: the context is then the first radius characters, and hitStart
    // keeps its -1.
    const qsizetype hitStart = hit ? hit->first : 0;
    const qsizetype hitEnd = hit ? hit->second : 0;
    // The cut is held inside the line. A hit at [100, 105) in a line of 300 with radius 60 gives
    // from 40 and to 165, so "…" stands at both ends.
    const qsizetype from = std::max<qsizetype>(0, hitStart - radius);
    const qsizetype to = std::min<qsizetype>(line.size(), hitEnd + radius);
    const QString ellipsis = QStringLiteral("…");
    row.context =
        (from > 0 ? ellipsis : QString()) + line.mid(from, to - from) + (to < line.size() ? ellipsis : QString());
    if (hit) {
        // The leading "…" pushes the hit along by its own length: for the hit above, 100 - 40 + 1
        // = 61, with length 5.
        row.hitStart = int(hitStart - from + (from > 0 ? ellipsis.size() : 0));
        row.hitLength = int(hitEnd - hitStart);
    }
    return row;
}
} // namespace

// The context has to stay last in the line: HitModel::data takes its length off the whole to find
// where it begins.
QString HitRow::line() const {
    const QString where = label.isEmpty() ? QStringLiteral("Page ") + page : label + QStringLiteral(", page ") + page;
    return where + (inNote ? QStringLiteral(" (note)") : QString()) + QStringLiteral(": ") + context;
}

// A query in force wins over the find text, and notesToo has no effect on it. In every result
// noteOnly is as long as keys, since readRow looks both up by the same index.
Result<HitKeys> matchHits(const data::Book& book, const HitQuestion& question) {
    HitKeys hits;
    data::FindEngine& engine = book.findEngine();
    if (question.query) {
        auto keys = engine.matching(*question.query);
        if (!keys)
            return Result<HitKeys>::failure(keys.error());
        hits.keys = std::move(*keys);
        hits.noteOnly.assign(hits.keys.size(), false);
        return hits;
    }
    // Blank find text is an empty list and a success; a failure is kept for an engine that could
    // not answer.
    if (data::trimBlanks(question.findText).isEmpty())
        return hits;
    const QString pattern = data::containsPattern(question.findText);
    auto bodies = engine.matching(data::Criterion::like(data::Field::Body, pattern));
    if (!bodies)
        return Result<HitKeys>::failure(bodies.error());
    const std::vector<data::Book::Key>& body = *bodies;
    if (!question.notesToo) {
        hits.keys = body;
        hits.noteOnly.assign(hits.keys.size(), false);
        return hits;
    }
    const auto inNotes = engine.matching(data::Criterion::like(data::Field::Note, pattern));
    if (!inNotes)
        return Result<HitKeys>::failure(inNotes.error());
    const std::vector<data::Book::Key>& notes = *inNotes;
    // Both in book order: merged, a section whose body matches listed for its body.
    std::size_t b = 0;
    // Bodies {2, 5, 9} and notes {5, 7} merge to 2, 5, 7, 9, with only 7 marked as a note's hit;
    // the 5 among the notes is stepped over. The merge relies on both lists rising by key.
    std::size_t n = 0;
    while (b < body.size() || n < notes.size()) {
        // The order of the tests guards the indexing: notes[n] is read only while n is in range,
        // and once the notes run out the loop's own condition ensures that a body is left.
        if (n == notes.size() || (b < body.size() && body[b] <= notes[n])) {
            if (n < notes.size() && body[b] == notes[n])
                ++n;
            hits.keys.push_back(body[b++]);
            hits.noteOnly.push_back(false);
        } else {
            hits.keys.push_back(notes[n++]);
            hits.noteOnly.push_back(true);
        }
    }
    return hits;
}

HitRow contextOf(const QString& text, const data::LikePattern& pattern, int radius) {
    return contextAround(text, {pattern}, radius);
}

HitModel::HitModel(QObject* parent) : QAbstractListModel(parent) {}

HitModel::~HitModel() = default;

// Takes over the result of matchHits for the same question. No row is read here: the rows start
// empty and fetchMore fills them from m_hits, so a reset costs no reading of sections.
void HitModel::setHits(std::shared_ptr<const data::Book> book, const HitQuestion& question, HitKeys hits) {
    beginResetModel();
    m_book = std::move(book);
    m_hits = std::move(hits);
    m_rows.clear();
    m_patterns.clear();
    // Set again only for a find text. Under a query it stays empty, and readRow falls back on the
    // body patterns.
    m_notePattern.reset();
    if (question.query) {
        // Only the query's patterns on the body are kept. A query without any still lists its
        // sections, each row showing the start of its text.
        for (const QString& pattern : question.query->likePatterns(data::Field::Body))
            m_patterns.emplace_back(pattern);
    } else if (!question.findText.isEmpty()) {
        m_patterns.emplace_back(data::containsPattern(question.findText));
        m_notePattern.emplace(data::containsPattern(question.findText));
    }
    endResetModel();
}

std::optional<std::pair<int, int>> HitModel::firstHit(const QString& text) const {
    const auto hit = earliest(text, m_patterns);
    if (!hit)
        return std::nullopt;
    // The span's end becomes a length: [12, 17) is given as 12 and 5.
    return std::pair{int(hit->first), int(hit->second - hit->first)};
}

// Each pattern is counted by itself, so a place that two patterns of a query match counts twice.
int HitModel::hitsIn(const QString& text) const {
    int count = 0;
    for (const data::LikePattern& pattern : m_patterns)
        count += int(pattern.occurrences(text).size());
    return count;
}

// A section that can't be read still gives a row, with its key and inNote but empty text, so that
// row numbers stay in step with m_hits.
HitRow HitModel::readRow(std::size_t index) const {
    const data::Book::Key key = m_hits.keys[index];
    const bool inNote = m_hits.noteOnly[index];
    const std::optional<data::Section> section = m_book ? m_book->read(key) : std::nullopt;
    HitRow row;
    if (section) {
        const QString text = (inNote ? section->note : section->body).value_or(QString());
        // This assignment replaces the whole row, so the section's own fields must be filled in
        // after it.
        row = inNote && m_notePattern ? contextAround(text, {*m_notePattern}, 60) : contextAround(text, m_patterns, 60);
        row.id = section->id.value_or(0);
        row.label = section->roman.value_or(QString()).trimmed();
        row.page = section->page ? QString::number(*section->page) : QString();
    }
    row.key = key;
    row.inNote = inNote;
    return row;
}

// Ends because each fetchMore adds at least one row as long as canFetchMore holds.
void HitModel::fetchAll() {
    while (canFetchMore({}))
        fetchMore({});
}

// Counts the rows read so far, not the hits; hitCount gives those. row(index) is valid only below
// this number.
int HitModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HitModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const HitRow& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.line();
    case HitStartRole: {
        // In the whole line: after the label, the page and ": ".
        const int before = int(row.line().size() - row.context.size());
        // For "Page 27: " before is 9, so a hit at 61 in the context stands at 70 in the line. A
        // row without a hit passes on -1.
        return row.hitStart < 0 ? -1 : before + row.hitStart;
    }
    case HitLengthRole:
        return row.hitLength;
    case InNoteRole:
        return row.inNote;
    default:
        return {};
    }
}

bool HitModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_rows.size() < m_hits.keys.size();
}

void HitModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    const std::size_t from = m_rows.size();
    const std::size_t to = std::min(m_hits.keys.size(), from + kBatch);
    // The last row is given inclusively, hence the -1; the check above ensures that the range
    // isn't empty. With 250 hits the batches are 0 to 99, 100 to 199 and 200 to 249.
    beginInsertRows({}, int(from), int(to) - 1);
    for (std::size_t i = from; i < to; ++i)
        m_rows.push_back(readRow(i));
    endInsertRows();
}

} // namespace velmo::search
