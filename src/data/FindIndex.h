#pragma once

#include "data/Section.h"

#include <QString>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::data {

class Book;
class Criterion;

// One bit per row of the book: does the row satisfy a criterion.
using MatchSet = std::vector<std::uint8_t>;

// Beside the rows of a book, what makes finds fast: the text columns folded for
// LIKE (see foldForLike) and laid end to end, so that a "*word*" pattern is one
// scan of memory, and the match sets of the last few criteria, so that the next
// "find next" of the same text costs nothing. Results are always exactly those
// of the criterion over the stored rows.
class FindIndex final {
public:
    explicit FindIndex(const Book& book);

    // All folded texts of a column end to end, each followed by a NUL.
    struct Column {
        std::string text;
        std::vector<std::size_t> starts; // where each row's text begins; one more at the end
        std::vector<std::uint8_t> isNull;
    };
    // roman, body or note; built when first asked for.
    const Column& column(Field field);
    std::string_view folded(Field field, int row);

    // The book fills the text columns as it reads its rows (see Book::open).
    void adopt(Field field, std::unique_ptr<Column> column);

    std::shared_ptr<const MatchSet> matchSet(const Criterion& criterion);
    // A note changed: its folded copy and every kept match set are stale.
    void noteChanged();
    // Drops the kept match sets (the benchmark times finds of texts not seen before).
    void forgetMatchSets() { m_recent.clear(); }

private:
    const Book& m_book;
    std::array<std::unique_ptr<Column>, 5> m_columns;
    std::list<std::pair<QString, std::shared_ptr<const MatchSet>>> m_recent; // latest first
};

// The rows of book that satisfy criterion (defined beside Criterion).
MatchSet evaluateCriterion(const Criterion& criterion, const Book& book, FindIndex& index);

} // namespace velmo::data
