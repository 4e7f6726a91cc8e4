#include "data/FindIndex.h"

#include "data/Book.h"
#include "data/Criterion.h"
#include "data/JetLike.h"

namespace velmo::data {

namespace {
constexpr std::size_t kRecentSets = 8;
} // namespace

FindIndex::FindIndex(const Book& book) : m_book(book) {}

const FindIndex::Column& FindIndex::column(Field field) {
    auto& slot = m_columns[std::size_t(field)];
    if (slot)
        return *slot;
    auto built = std::make_unique<Column>();
    const auto& rows = m_book.rows();
    built->starts.reserve(rows.size() + 1);
    built->isNull.reserve(rows.size());
    for (const Section& row : rows) {
        built->starts.push_back(built->text.size());
        const QVariant value = row.value(field);
        built->isNull.push_back(value.isNull() ? 1 : 0);
        if (field == Field::Roman || field == Field::Body || field == Field::Note) {
            const std::optional<QString>& text = field == Field::Roman  ? row.roman
                                                 : field == Field::Body ? row.body
                                                                        : row.note;
            if (text)
                foldForLike(*text, built->text);
        } else if (!value.isNull()) {
            foldForLike(value.toString(), built->text);
        }
        built->text.push_back('\0');
    }
    built->starts.push_back(built->text.size());
    slot = std::move(built);
    return *slot;
}

std::string_view FindIndex::folded(Field field, int row) {
    const Column& c = column(field);
    const std::size_t begin = c.starts[std::size_t(row)];
    const std::size_t end = c.starts[std::size_t(row) + 1] - 1;
    return std::string_view(c.text).substr(begin, end - begin);
}

std::shared_ptr<const MatchSet> FindIndex::matchSet(const Criterion& criterion) {
    const QString key = criterion.toString();
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        if (it->first == key) {
            m_recent.splice(m_recent.begin(), m_recent, it);
            return m_recent.front().second;
        }
    }
    auto set = std::make_shared<const MatchSet>(evaluateCriterion(criterion, m_book, *this));
    m_recent.emplace_front(key, set);
    if (m_recent.size() > kRecentSets)
        m_recent.pop_back();
    return set;
}

void FindIndex::prepare() {
    column(Field::Body);
}

void FindIndex::noteChanged() {
    m_columns[std::size_t(Field::Note)].reset();
    m_recent.clear();
}

} // namespace velmo::data
