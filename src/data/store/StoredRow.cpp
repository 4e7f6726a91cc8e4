// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/StoredRow.h"

#include "data/store/Sqlite.h"

#include <cmath>

#include <sqlite3.h>

namespace velmo::data {

// Reads one table row through a single interface, whether a live statement stands on it or it was
// copied into HeldRows. Each constructor sets one of the two source pointers, and reads choose
// between them by testing m_statement. A field is first turned into a column number through
// m_columns, which selectedColumns fills together with the matching column list, so the two belong
// to the same query. The row holds only a pointer to its source and a reference to the array: both
// must outlive it.
StoredRow::StoredRow(const sqlite::Statement& statement, const std::array<int, 5>& columns)
    : m_statement(&statement), m_columns(columns) {}

StoredRow::StoredRow(const sqlite::HeldRows& held, std::size_t row, const std::array<int, 5>& columns)
    : m_held(&held), m_row(row), m_columns(columns) {}

bool StoredRow::isNullAt(int column) const {
    return m_statement ? m_statement->isNull(column) : m_held->isNull(m_row, column);
}

int StoredRow::typeAt(int column) const {
    return m_statement ? m_statement->type(column) : m_held->type(m_row, column);
}

bool StoredRow::isNull(Field field) const {
    return !has(field) || isNullAt(m_columns[std::size_t(field)]);
}

std::string_view StoredRow::utf8(Field field) const {
    if (!has(field))
        return {};
    const int column = m_columns[std::size_t(field)];
    return m_statement ? m_statement->utf8(column) : m_held->utf8(m_row, column);
}

// Books made elsewhere may hold "12" as text or 12.0 as a real; both read as 12.
std::optional<qint64> StoredRow::number(Field field) const {
    if (!has(field))
        return std::nullopt;
    const int column = m_columns[std::size_t(field)];
    switch (typeAt(column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return m_statement ? m_statement->integer(column) : m_held->integer(m_row, column);
    case SQLITE_FLOAT: {
        // Only a real within qint64's range may be converted: 1e300 is no ID.
        constexpr double kBound = 9223372036854775808.0; // 2^63
        const double value = m_statement ? m_statement->real(column) : m_held->real(m_row, column);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        // The upper bound is exclusive because 2^63 is one more than qint64 can hold. 12.5 is
        // refused since trunc gives 12.
        if (!(value >= -kBound && value < kBound) || value != std::trunc(value))
            return std::nullopt;
        return qint64(value);
    }
    // Text, and blobs read as text: " 12 " gives 12, while "12a" or an empty string leaves ok
    // false and gives no number.
    default: {
        bool ok = false;
        const qint64 value =
            (m_statement ? m_statement->text(column) : m_held->text(m_row, column)).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    }
}

std::optional<QString> StoredRow::text(Field field) const {
    // Tested first so that NULL or an unread column stays nullopt, distinct from a stored empty
    // string.
    if (isNull(field))
        return std::nullopt;
    const std::string_view bytes = utf8(field);
    return sqlite::textOf(bytes);
}

SelectedColumns selectedColumns(const std::vector<Field>& fields, const QString& prefix) {
    SelectedColumns selected{{}, prefix + fieldName(Field::ID)};
    selected.columns.fill(-1);
    // ID is placed before the loop, so an ID among the fields is skipped like a repeat: {Body, ID,
    // Body} leaves ID at 1 and Body at 2.
    selected.columns[std::size_t(Field::ID)] = 1;
    int next = 2;
    for (const Field field : fields) {
        if (selected.columns[std::size_t(field)] < 0) {
            selected.columns[std::size_t(field)] = next++;
            selected.list += QStringLiteral(", ") + prefix + fieldName(field);
        }
    }
    return selected;
}

Section StoredRow::section() const {
    Section row;
    row.id = number(Field::ID);
    row.page = number(Field::Page);
    row.roman = text(Field::Roman);
    row.body = text(Field::Body);
    row.note = text(Field::Note);
    return row;
}

} // namespace velmo::data
