/*
 * Keeps two things derived from a book's rows: folded copies of its columns, built on first use
 * unless handed in, and the match sets of the latest criteria. matchSet() looks a criterion up by
 * its text and otherwise has it evaluated, which calls back into column() and folded() here. Both
 * reflect the rows as they were when read, so a changed note must be followed by noteChanged().
 */
#include "data/FindIndex.h"

#include "data/Book.h"
#include "data/Criterion.h"
#include "data/JetLike.h"

namespace velmo::data {

namespace {
constexpr std::size_t kRecentSets = 8;
} // namespace

FindIndex::FindIndex(const Book& book) : m_book(book) {}

namespace {

// A null pointer means the field is no text column; a pointer to an empty optional means the row's
// text is NULL.
const std::optional<QString>* textColumn(const Section& row, Field field) {
    switch (field) {
    case Field::Roman:
        return &row.roman;
    case Field::Body:
        return &row.body;
    case Field::Note:
        return &row.note;
    default:
        return nullptr;
    }
}

bool isAscii(QStringView text) {
    char16_t seen = 0;
    for (const QChar c : text)
        seen |= c.unicode();
    return seen < 0x80;
}

} // namespace

// Most books are plain ASCII: such a text folds to as many bytes as it has
// characters, so the column is sized once and filled in place.
const FindIndex::Column& FindIndex::column(Field field) {
    auto& slot = m_columns[std::size_t(field)];
    if (slot)
        return *slot;
    auto built = std::make_unique<Column>();
    const auto& rows = m_book.rows();
    built->starts.reserve(rows.size() + 1);
    built->isNull.reserve(rows.size());

    std::vector<std::string> others; // the folded texts that are not ASCII, or numbers as text
    std::vector<int> otherOf(rows.size(), -1);
    std::size_t total = 0;
    // This pass only measures. The second writes through a bare pointer, so both must agree on
    // each row's length.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Section& row = rows[r];
        const std::optional<QString>* text = textColumn(row, field);
        built->isNull.push_back(text ? !text->has_value() : row.value(field).isNull());
        if (built->isNull.back()) {
        } else if (text && isAscii(**text)) {
            total += std::size_t((*text)->size());
        } else {
            otherOf[r] = int(others.size());
            others.push_back(foldedForLike(text ? **text : row.value(field).toString()));
            total += others.back().size();
        }
        ++total; // the NUL after each row
    }

    built->text.resize(total);
    char* out = built->text.data();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The rows "Abc", NULL and "de" get the starts 0, 4 and 5, and the closing entry after the
        // loop is 8.
        built->starts.push_back(std::size_t(out - built->text.data()));
        if (otherOf[r] >= 0) {
            const std::string& folded = others[std::size_t(otherOf[r])];
            out = std::copy(folded.begin(), folded.end(), out);
        } else if (!built->isNull[r]) {
            for (const QChar c : **textColumn(rows[r], field)) {
                const char16_t u = c.unicode();
                *out++ = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
            }
        }
        *out++ = '\0';
    }
    built->starts.push_back(built->text.size());
    slot = std::move(built);
    return *slot;
}

// The column must have the layout column() builds. Kept match sets are not dropped here.
void FindIndex::adopt(Field field, std::unique_ptr<Column> column) {
    m_columns[std::size_t(field)] = std::move(column);
}

std::string_view FindIndex::folded(Field field, int row) {
    const Column& c = column(field);
    const std::size_t begin = c.starts[std::size_t(row)];
    // The 1 taken off is the row's NUL. The view lasts only as long as the column it points into.
    const std::size_t end = c.starts[std::size_t(row) + 1] - 1;
    return std::string_view(c.text).substr(begin, end - begin);
}

std::shared_ptr<const MatchSet> FindIndex::matchSet(const Criterion& criterion) {
    const QString key = criterion.toString();
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        if (it->first == key) {
            // Moved to the front, so that the set dropped from a full list is the one unused
            // longest.
            m_recent.splice(m_recent.begin(), m_recent, it);
            return m_recent.front().second;
        }
    }
    auto set = std::make_shared<const MatchSet>(evaluateCriterion(criterion, m_book, *this));
    m_recent.emplace_front(key, set);
    if (m_recent.size() > kRecentSets)
        m_recent.pop_back();
    // Shared ownership keeps the set alive for the caller after it has left the list.
    return set;
}

void FindIndex::noteChanged() {
    // The other columns do not depend on notes, but a kept set might, so all sets go.
    m_columns[std::size_t(Field::Note)].reset();
    m_recent.clear();
}

} // namespace velmo::data
