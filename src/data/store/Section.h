// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace velmo::data {

// The five columns of tblMain. Column names are matched without regard to case.
enum class Field { ID, Page, Roman, Body, Note };

std::optional<Field> fieldNamed(QStringView name);
QString fieldName(Field field); // "ID", "page", "roman", "body", "note"

// One row of tblMain: one section of the book. Any column may be NULL.
struct Section {
    std::optional<qint64> id;
    std::optional<qint64> page;
    std::optional<QString> roman;
    std::optional<QString> body;
    std::optional<QString> note;

    // A NULL column gives a null QVariant.
    QVariant value(Field field) const;
    friend bool operator==(const Section&, const Section&) = default;
};

} // namespace velmo::data
