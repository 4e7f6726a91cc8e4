// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace velmo::data {

namespace sqlite {
class HeldRows;
class Statement;
} // namespace sqlite

// One row of tblMain as SQLite holds it, while a read of the book stands on it
// (or as it was read, held).
class StoredRow final {
public:
    StoredRow(const sqlite::Statement& statement, const std::array<int, 5>& columns);
    StoredRow(const sqlite::HeldRows& held, std::size_t row, const std::array<int, 5>& columns);
    bool has(Field field) const { return m_columns[std::size_t(field)] >= 0; }
    bool isNull(Field field) const;
    // The column as UTF-8, as SQLite gives it (a number in decimal).
    std::string_view utf8(Field field) const;
    // ID and page as the book reads them: "12" and 12.0 read as 12, anything
    // else that is not NULL as no number.
    std::optional<qint64> number(Field field) const;
    std::optional<QString> text(Field field) const;
    // The columns the read took, the others left NULL.
    Section section() const;

private:
    bool isNullAt(int column) const;
    int typeAt(int column) const;

    const sqlite::Statement* m_statement = nullptr;
    const sqlite::HeldRows* m_held = nullptr;
    std::size_t m_row = 0;
    const std::array<int, 5>& m_columns;
};

// What a read of tblMain selects for fields, after a column 0 of the reader's own
// (the key): ID, then each field once, each name after prefix ("t."); and where
// each field then stands, for StoredRow (-1 where it is not read).
struct SelectedColumns {
    std::array<int, 5> columns;
    QString list;
};
SelectedColumns selectedColumns(const std::vector<Field>& fields, const QString& prefix = QString());

} // namespace velmo::data
