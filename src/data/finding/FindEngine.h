// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/TextIndex.h"
#include "data/store/Section.h"
#include "platform/Result.h"

#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmo::data {

class Book;
class Criterion;
class StoredRow;

// How a book answers a criterion, in one pass that runs one way: the rows that may
// satisfy it (those the book's find index gives where it can narrow the criterion,
// see TextIndex.h, else every row, reading only the columns the criterion looks
// at), then the criterion itself on each of those rows as stored, then the keys of
// the rows it holds for. Results are always exactly those of the criterion over
// the stored rows.
class FindEngine final {
public:
    using Key = qint64;
    explicit FindEngine(const Book& book);

    enum class Direction { Forward, Backward };
    // The first row after from (before it, going backward; from the first or the
    // last row without from) that satisfies criterion and that within, if given,
    // takes.
    std::optional<Key> find(const Criterion& criterion, std::optional<Key> from, Direction direction,
                            const std::function<bool(Key)>& within = {});
    // Every row that satisfies criterion, in book order: found is given its key and
    // the row, holding its ID and the columns the criterion looks at.
    Status forEach(const Criterion& criterion, const std::function<void(Key, const StoredRow&)>& found);
    // The same for the rows after the key after (from the first without it), until
    // visit returns false: a caller may take the first rows now and the rest later.
    Status forEachAfter(const Criterion& criterion, std::optional<Key> after,
                        const std::function<bool(Key, const StoredRow&)>& visit);
    // The keys of every row that satisfies criterion; part of an answer is none.
    Result<std::vector<Key>> matching(const Criterion& criterion);

    // A note changed: kept answers may be out of date.
    void noteChanged() { m_recent.clear(); }
    // Drops the kept answers (the benchmark times finds of texts not seen before).
    void forgetMatchSets() { m_recent.clear(); }

private:
    // What the book's index can ask for the criterion, where it is current.
    std::optional<textindex::Narrowing> narrowed(const Criterion& criterion) const;
    std::shared_ptr<const std::vector<Key>> scanned(const Criterion& criterion);
    // The rows from from on (every row without it) that satisfy criterion, read
    // from the column, in book order, until visit returns false.
    Status scanColumn(const Criterion& criterion, std::optional<Key> from,
                      const std::function<bool(Key, const StoredRow&)>& visit);

    const Book& m_book;
    // The answers worked out by reading the whole column, for the last few criteria
    // (latest first): a find next of the same text then reads nothing again.
    std::list<std::pair<QString, std::shared_ptr<const std::vector<Key>>>> m_recent;
};

} // namespace velmo::data
