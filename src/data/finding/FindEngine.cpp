// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/finding/FindEngine.h"

#include "data/finding/Criterion.h"
#include "data/finding/JetLike.h"
#include "data/finding/TextIndex.h"
#include "data/store/Book.h"
#include "data/store/Sqlite.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include <sqlite3.h>

namespace velmo::data {

namespace {

constexpr std::size_t kRecentAnswers = 8;
constexpr std::array<Field, 5> kFields{Field::ID, Field::Page, Field::Roman, Field::Body, Field::Note};

bool isTextField(Field field) {
    return field == Field::Roman || field == Field::Body || field == Field::Note;
}

std::vector<Field> fieldsOf(const Criterion& criterion) {
    std::vector<Field> fields;
    for (const Field field : kFields) {
        if (criterion.reads(field))
            fields.push_back(field);
    }
    return fields;
}

// A column as a LIKE or a text comparison sees it, folded: a number in decimal.
bool foldedColumn(const StoredRow& row, Field field, std::string& out) {
    out.clear();
    if (row.isNull(field))
        return false;
    if (isTextField(field)) {
        foldForLike(row.utf8(field), out);
        return true;
    }
    const auto number = row.number(field);
    if (!number)
        return false;
    out = std::to_string(*number);
    return true;
}

// Criterion::matches on a row as SQLite holds it, folding its text straight from
// the stored bytes: the same answer, without making a Section of every row.
bool confirms(const Criterion& criterion, const StoredRow& row, std::string& folded) {
    const Criterion::Node& n = criterion.node();
    switch (n.kind) {
    case Criterion::Node::Kind::Number: {
        if (!isTextField(n.field)) {
            const auto number = row.number(n.field);
            return number && double(*number) == n.number;
        }
        const auto text = row.text(n.field);
        bool ok = false;
        const double number = text ? text->trimmed().toDouble(&ok) : 0;
        return ok && number == n.number;
    }
    case Criterion::Node::Kind::Text:
        return foldedColumn(row, n.field, folded) && folded == n.foldedText;
    case Criterion::Node::Kind::Like:
        // A text is tried on its stored bytes first and folded only where they may match.
        if (isTextField(n.field))
            return !row.isNull(n.field) && n.pattern->matchesStored(row.utf8(n.field), folded);
        return foldedColumn(row, n.field, folded) && n.pattern->matchesFolded(folded);
    case Criterion::Node::Kind::Chain: {
        // An OR of runs joined by AND: a run holds while all its terms hold.
        bool run = confirms(n.terms[0], row, folded);
        for (std::size_t i = 1; i < n.terms.size(); ++i) {
            if (n.connectors[i - 1] == Connector::Or) {
                if (run)
                    return true;
                run = confirms(n.terms[i], row, folded);
            } else if (run) {
                run = confirms(n.terms[i], row, folded);
            }
        }
        return run;
    }
    }
    return false;
}

// The rows the index gives for a narrowing, in key order (or against it), from
// velmoBody and velmoNote merged, each row once, read with the columns asked for.
class Candidates final {
public:
    Candidates(const Book& book, const textindex::Narrowing& narrowing, const std::vector<Field>& fields,
               FindEngine::Direction direction, std::optional<FindEngine::Key> from)
        : m_book(book), m_backward(direction == FindEngine::Direction::Backward) {
        const SelectedColumns selected = selectedColumns(fields, QStringLiteral("t."));
        m_columns = selected.columns;
        const QString& select = selected.list;
        qint64 low = std::numeric_limits<qint64>::min();
        qint64 high = std::numeric_limits<qint64>::max();
        if (from && !m_backward)
            low = *from == high ? high : *from + 1;
        if (from && m_backward)
            high = *from == low ? low : *from - 1;
        const bool none = from && (m_backward ? *from == std::numeric_limits<qint64>::min()
                                              : *from == std::numeric_limits<qint64>::max());
        const auto open = [&](const char* table, const std::string& expression) {
            if (expression.empty() || none)
                return;
            const QString text = QStringLiteral("SELECT f.rowid, %1 FROM %2 AS f JOIN %3 AS t ON t.%4 = f.rowid "
                                                "WHERE %2 MATCH ?1 AND f.rowid >= ?2 AND f.rowid <= ?3 "
                                                "ORDER BY f.rowid%5")
                                     .arg(select, QLatin1String(table), book.source(), book.keyName(),
                                          m_backward ? QStringLiteral(" DESC") : QString());
            auto& stream = m_streams.emplace_back();
            stream.statement = std::make_unique<sqlite::Statement>(book.database(), text.toStdString());
            stream.statement->bindText(1, expression);
            stream.statement->bind(2, low);
            stream.statement->bind(3, high);
            advance(stream);
        };
        open("velmoBody", narrowing.body);
        open("velmoNote", narrowing.note);
        if (narrowing.roman && !none) {
            // The rows of one label through velmoRoman, in key order.
            const QString text =
                QStringLiteral("SELECT t.%1, %2 FROM %3 AS t WHERE t.roman = ?1 COLLATE NOCASE AND "
                               "t.%1 >= ?2 AND t.%1 <= ?3 ORDER BY t.%1%4")
                    .arg(book.keyName(), select, book.source(), m_backward ? QStringLiteral(" DESC") : QString());
            auto& stream = m_streams.emplace_back();
            stream.statement = std::make_unique<sqlite::Statement>(book.database(), text.toStdString());
            stream.statement->bindText(1, *narrowing.roman);
            stream.statement->bind(2, low);
            stream.statement->bind(3, high);
            advance(stream);
        }
        if (narrowing.equals && !none) {
            // The rows of one ID or page, through the column's SQL index, in key order.
            const QString text = QStringLiteral("SELECT t.%1, %2 FROM %3 AS t WHERE t.%4 = ?1 AND t.%1 >= ?2 AND "
                                                "t.%1 <= ?3 ORDER BY t.%1%5")
                                     .arg(book.keyName(), select, book.source(), fieldName(narrowing.equals->first),
                                          m_backward ? QStringLiteral(" DESC") : QString());
            auto& stream = m_streams.emplace_back();
            stream.statement = std::make_unique<sqlite::Statement>(book.database(), text.toStdString());
            stream.statement->bind(1, std::optional<qint64>(narrowing.equals->second));
            stream.statement->bind(2, low);
            stream.statement->bind(3, high);
            advance(stream);
        }
    }

    bool failed() const { return m_failed; }

    // Calls visit with each candidate until it returns false.
    void each(const std::function<bool(FindEngine::Key, const StoredRow&)>& visit) {
        while (true) {
            Stream* pick = nullptr;
            for (Stream& s : m_streams) {
                if (s.has && (!pick || (m_backward ? s.key > pick->key : s.key < pick->key)))
                    pick = &s;
            }
            if (!pick)
                return;
            const FindEngine::Key key = pick->key;
            const bool more = visit(key, StoredRow(*pick->statement, m_columns));
            for (Stream& s : m_streams) {
                if (s.has && s.key == key)
                    advance(s);
            }
            if (!more)
                return;
        }
    }

private:
    struct Stream {
        std::unique_ptr<sqlite::Statement> statement;
        bool has = false;
        FindEngine::Key key = 0;
    };
    void advance(Stream& s) {
        const int rc = m_book.stepRead(*s.statement);
        s.has = rc == SQLITE_ROW;
        if (s.has)
            s.key = s.statement->integer(0);
        else if (rc != SQLITE_DONE)
            m_failed = true;
    }

    const Book& m_book;
    bool m_backward;
    std::array<int, 5> m_columns{};
    std::vector<Stream> m_streams;
    bool m_failed = false;
};

// Whether the index gives so many of the rows that reading the column on from
// here is quicker: each candidate costs a look-up of its row, which takes longer
// than the column's read of a row in turn (in slices, on threads). On the x10
// book the index took 66 ms for a text in 13% of the rows, 95 ms for one in 22%
// and 181 ms for one in 80%, the column 66 to 75 ms for the first two, so the
// column is read where the index gives more than about one row in seven.
// Each kWindow candidates that come within fewer than kWindow / kShare keys (the
// keys are whole numbers, so never fewer rows than that) ask a sample of the rest
// of the book, as a text may be common in one part of it alone.
class CommonRun final {
public:
    static constexpr double kShare = 0.15;

    explicit CommonRun(std::function<bool(FindEngine::Key)> common) : m_common(std::move(common)) {}

    // The candidate of key is read; true once reading the column is found quicker.
    bool seen(FindEngine::Key key) {
        if (m_count++ % kWindow == 0) {
            if (m_count > 1 && !m_asked && double(key) - double(m_windowStart) < double(kWindow) / kShare) {
                m_asked = true;
                m_found = m_common(key);
            }
            m_windowStart = key;
        }
        return m_found;
    }
    bool found() const { return m_found; }

private:
    static constexpr qint64 kWindow = 256;
    std::function<bool(FindEngine::Key)> m_common;
    qint64 m_count = 0;
    FindEngine::Key m_windowStart = 0;
    bool m_asked = false;
    bool m_found = false;
};

// The column read in slices of its keys by worker threads, each on a read-only
// connection of its own, the rows found handed on in key order. All of them read
// one state of the book: the book's own connection holds a read transaction
// (SQLite's SHARED lock) from before the first worker reads until after the last
// has read, so no writer can commit in between. A worker that cannot read (the
// file held for a write that waits for our lock, say) leaves its slices to the
// book's own connection, which reads them as a single read would.
class SlicedScan final {
public:
    using Key = FindEngine::Key;
    // Slices of at least kSliceKeys keys; the read is sliced where there are two at least.
    static constexpr quint64 kSliceKeys = 4096;

    SlicedScan(const Book& book, const Criterion& criterion, const std::vector<Field>& fields, Key low, Key high)
        : m_book(book), m_criterion(criterion), m_fields(fields), m_low(low), m_high(high) {
        const SelectedColumns selected = selectedColumns(fields);
        m_columns = selected.columns;
        m_sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 >= ?1 AND %1 <= ?2 ORDER BY %1")
                    .arg(book.keyName(), selected.list, book.source())
                    .toStdString();
        // Keys far apart make wider slices rather than more of them.
        const quint64 span = quint64(high) - quint64(low);
        m_width = std::max(kSliceKeys, span / kMostSlices + 1);
        m_slices = span / m_width + 1;
        m_results.resize(std::size_t(m_slices));
        m_path = QString::fromUtf8(sqlite3_db_filename(book.database().handle(), "main"));
        const unsigned threads = std::min(kMostWorkers, std::max(2U, std::thread::hardware_concurrency()) - 1);
        try {
            for (unsigned i = 0; i < threads && i < m_slices; ++i)
                m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: those started read on, or this connection reads all.
        }
    }

    ~SlicedScan() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    SlicedScan(const SlicedScan&) = delete;
    SlicedScan& operator=(const SlicedScan&) = delete;

    // The rows found, in key order, until visit returns false.
    Status each(const std::function<bool(Key, const StoredRow&)>& visit) {
        std::string folded;
        for (quint64 i = 0; i < m_slices; ++i) {
            Result result;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_results[std::size_t(i)].done || m_workers.empty(); });
                result = std::move(m_results[std::size_t(i)]);
                result.failed = result.failed || !result.done;
                m_handedOn = i + 1;
            }
            m_changed.notify_all();
            const auto [first, last] = slice(i);
            if (result.failed) {
                bool more = true;
                const Status read = m_book.scan(m_fields, first, [&](Key key, const StoredRow& row) {
                    if (key > last)
                        return false;
                    if (confirms(m_criterion, row, folded))
                        more = visit(key, row);
                    return more;
                });
                if (!read || !more)
                    return read;
                continue;
            }
            for (std::size_t row = 0; row < result.rows.size(); ++row) {
                if (!visit(result.keys[row], StoredRow(result.rows, row, m_columns)))
                    return {};
            }
        }
        return {};
    }

private:
    static constexpr quint64 kMostSlices = 1 << 16;
    static constexpr unsigned kMostWorkers = 5;
    // Slices read ahead of those handed on, which bounds what is held.
    static constexpr quint64 kAhead = 2 * kMostWorkers;

    struct Result {
        bool done = false;
        bool failed = false;
        std::vector<Key> keys;
        sqlite::HeldRows rows;
    };

    std::pair<Key, Key> slice(quint64 i) const {
        const Key first = Key(quint64(m_low) + i * m_width);
        return {first, i + 1 == m_slices ? m_high : Key(quint64(first) + m_width - 1)};
    }

    void work() {
        sqlite::Database db;
        // A worker never waits for the file: the book's own connection reads on.
        db.setBusyTimeout(std::chrono::milliseconds(0));
        // A read in key order needs few pages at hand; a small cache is reused
        // rather than grown page by page, each a malloc under SQLite's lock.
        const bool opened = db.open(m_path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) &&
                            db.exec("PRAGMA cache_size = 64") && db.exec("BEGIN");
        std::unique_ptr<sqlite::Statement> rows;
        if (opened)
            rows = std::make_unique<sqlite::Statement>(db, m_sql);
        std::string folded;
        while (true) {
            quint64 i = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || m_next < std::min(m_slices, m_handedOn + kAhead); });
                if (m_stop || m_next >= m_slices)
                    break;
                i = m_next++;
            }
            Result result;
            result.failed = !rows || !rows->isValid();
            if (!result.failed) {
                const auto [first, last] = slice(i);
                rows->reset();
                rows->bind(1, first);
                rows->bind(2, last);
                const StoredRow row(*rows, m_columns);
                int rc;
                while ((rc = rows->step()) == SQLITE_ROW && !m_stop) {
                    if (confirms(m_criterion, row, folded)) {
                        result.keys.push_back(rows->integer(0));
                        result.rows.hold(*rows);
                    }
                }
                result.failed = rc != SQLITE_DONE && !m_stop;
                rows->reset();
            }
            {
                const std::lock_guard lock(m_mutex);
                result.done = true;
                m_results[std::size_t(i)] = std::move(result);
            }
            m_changed.notify_all();
        }
        rows.reset();
        if (opened)
            db.exec("COMMIT");
    }

    const Book& m_book;
    const Criterion& m_criterion;
    const std::vector<Field>& m_fields;
    Key m_low;
    Key m_high;
    quint64 m_width = 0;
    quint64 m_slices = 0;
    std::array<int, 5> m_columns{};
    std::string m_sql;
    QString m_path;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Result> m_results;
    quint64 m_next = 0;     // the first slice no worker has taken
    quint64 m_handedOn = 0; // slices handed on to visit, or being handed on
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_workers;
};

} // namespace

FindEngine::FindEngine(const Book& book) : m_book(book) {}

std::optional<textindex::Narrowing> FindEngine::narrowed(const Criterion& criterion) const {
    if (!m_book.hasCurrentIndex())
        return std::nullopt;
    return textindex::narrowingFor(m_book.database(), criterion);
}

std::optional<FindEngine::Key> FindEngine::find(const Criterion& criterion, std::optional<Key> from,
                                                Direction direction, const std::function<bool(Key)>& within) {
    const auto narrowing = narrowed(criterion);
    if (narrowing) {
        std::optional<Key> found;
        std::string folded;
        Candidates candidates(m_book, *narrowing, fieldsOf(criterion), direction, from);
        candidates.each([&](Key key, const StoredRow& row) {
            if ((within && !within(key)) || !confirms(criterion, row, folded))
                return true;
            found = key;
            return false;
        });
        if (!candidates.failed())
            return found;
        // A read of the index that fails is answered from the column instead.
    }
    const QString name = criterion.toString();
    const bool remembered =
        std::any_of(m_recent.begin(), m_recent.end(), [&](const auto& answer) { return answer.first == name; });
    if (direction == Direction::Forward && !remembered) {
        // Forward, the column is read from where the find starts to its first match only.
        if (from && *from == std::numeric_limits<Key>::max())
            return std::nullopt;
        std::optional<Key> found;
        std::string folded;
        // The scan stops at the row found, so a read that fails has found nothing,
        // as a search that runs off the end of the book has.
        static_cast<void>(m_book.scan(fieldsOf(criterion), from ? std::optional<Key>(*from + 1) : std::nullopt,
                                      [&](Key key, const StoredRow& row) {
                                          if ((within && !within(key)) || !confirms(criterion, row, folded))
                                              return true;
                                          found = key;
                                          return false;
                                      }));
        return found;
    }
    const auto keys = scanned(criterion);
    if (direction == Direction::Forward) {
        auto at = from ? std::upper_bound(keys->begin(), keys->end(), *from) : keys->begin();
        for (; at != keys->end(); ++at) {
            if (!within || within(*at))
                return *at;
        }
    } else {
        auto at = from ? std::lower_bound(keys->begin(), keys->end(), *from) : keys->end();
        while (at != keys->begin()) {
            --at;
            if (!within || within(*at))
                return *at;
        }
    }
    return std::nullopt;
}

Status FindEngine::forEach(const Criterion& criterion, const std::function<void(Key, const StoredRow&)>& found) {
    return forEachAfter(criterion, std::nullopt, [&](Key key, const StoredRow& row) {
        found(key, row);
        return true;
    });
}

Status FindEngine::forEachAfter(const Criterion& criterion, std::optional<Key> after,
                                const std::function<bool(Key, const StoredRow&)>& visit) {
    constexpr Key kLast = std::numeric_limits<Key>::max();
    if (after && *after == kLast)
        return {};
    std::string folded;
    const std::vector<Field> fields = fieldsOf(criterion);
    std::optional<Key> from = after ? std::optional<Key>(*after + 1) : std::nullopt; // the first key read
    const auto narrowing = narrowed(criterion);
    if (narrowing) {
        Candidates candidates(m_book, *narrowing, fields, Direction::Forward, after);
        std::optional<Key> last;
        bool more = true;
        CommonRun common([&](Key key) {
            const auto end = m_book.last();
            const auto share = end ? textindex::sampledShare(m_book.database(), *narrowing, key, *end) : std::nullopt;
            return share && *share > CommonRun::kShare;
        });
        candidates.each([&](Key key, const StoredRow& row) {
            if (confirms(criterion, row, folded))
                more = visit(key, row);
            last = key;
            return more && !common.seen(key);
        });
        if ((!candidates.failed() && !common.found()) || !more)
            return {};
        if (last) { // go on from the last row read, through the column (a read that failed, or a common run)
            if (*last == kLast)
                return {};
            from = *last + 1;
        }
    }
    return scanColumn(criterion, from, visit);
}

Status FindEngine::scanColumn(const Criterion& criterion, std::optional<Key> from,
                              const std::function<bool(Key, const StoredRow&)>& visit) {
    const std::vector<Field> fields = fieldsOf(criterion);
    std::string folded;
    const auto single = [&] {
        return m_book.scan(fields, from, [&](Key key, const StoredRow& row) {
            return !confirms(criterion, row, folded) || visit(key, row);
        });
    };
    sqlite::Database& db = m_book.database();
    // Slices need a state of the book that other connections see as well: not a
    // transaction of this connection's own, nor a book in WAL mode, where each
    // reader keeps a state of its own.
    if (m_book.source() != QLatin1String("tblMain") || !sqlite3_get_autocommit(db.handle()))
        return single();
    {
        sqlite::Statement mode(db, "PRAGMA journal_mode");
        if (mode.step() != SQLITE_ROW || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            return single();
    }
    if (!db.exec("BEGIN"))
        return single();
    // The first row read takes the transaction's lock (or fails as a single read
    // does); from then on the workers read the slices after the first, which this
    // connection reads meanwhile.
    std::optional<SlicedScan> slices;
    std::optional<Key> sliced; // the first key of the slices
    bool more = true;
    Status read = m_book.scan(fields, from, [&](Key key, const StoredRow& row) {
        if (!sliced) {
            const auto high = m_book.last();
            sliced = high && *high >= key && quint64(*high) - quint64(key) >= 2 * SlicedScan::kSliceKeys
                         ? Key(quint64(key) + SlicedScan::kSliceKeys)
                         : std::numeric_limits<Key>::max();
            if (*sliced != std::numeric_limits<Key>::max())
                slices.emplace(m_book, criterion, fields, *sliced, *high);
        }
        if (slices && key >= *sliced)
            return false;
        if (confirms(criterion, row, folded))
            more = visit(key, row);
        return more;
    });
    if (read && more && slices)
        read = slices->each(visit);
    slices.reset();
    db.exec("COMMIT");
    return read;
}

Result<std::vector<FindEngine::Key>> FindEngine::matching(const Criterion& criterion) {
    std::vector<Key> keys;
    if (const Status read = forEach(criterion, [&](Key key, const StoredRow&) { keys.push_back(key); }); !read)
        return Result<std::vector<Key>>::failure(read.error());
    return keys;
}

std::shared_ptr<const std::vector<FindEngine::Key>> FindEngine::scanned(const Criterion& criterion) {
    const QString name = criterion.toString();
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        if (it->first == name) {
            m_recent.splice(m_recent.begin(), m_recent, it);
            return m_recent.front().second;
        }
    }
    auto keys = std::make_shared<std::vector<Key>>();
    const Status read = scanColumn(criterion, std::nullopt, [&](Key key, const StoredRow&) {
        keys->push_back(key);
        return true;
    });
    // The keys of a read that failed part way are not kept: the next search reads again.
    if (!read)
        return keys;
    m_recent.emplace_front(name, keys);
    if (m_recent.size() > kRecentAnswers)
        m_recent.pop_back();
    return keys;
}

} // namespace velmo::data
