// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Section.h"

#include <array>

namespace velmo::data {

namespace {
// Maps a section's columns to their names and to the values held for them. Lookup by name compares
// against what fieldName gives for each entry here, so spellings live in one place, and a new
// Field needs an entry here as well as a case in both switches.
constexpr std::array<Field, 5> kFields{Field::ID, Field::Page, Field::Roman, Field::Body, Field::Note};
} // namespace

std::optional<Field> fieldNamed(QStringView name) {
    for (const Field field : kFields) {
        if (name.compare(fieldName(field), Qt::CaseInsensitive) == 0)
            return field;
    }
    // Nothing is trimmed: "PAGE" finds Field::Page, but " page" ends here.
    return std::nullopt;
}

QString fieldName(Field field) {
    switch (field) {
    case Field::ID:
        return QStringLiteral("ID");
    case Field::Page:
        return QStringLiteral("page");
    case Field::Roman:
        return QStringLiteral("roman");
    case Field::Body:
        return QStringLiteral("body");
    case Field::Note:
        return QStringLiteral("note");
    }
    return {};
}

QVariant Section::value(Field field) const {
    // The test is for presence, not value: page 0 gives a QVariant holding 0.
    const auto number = [](const std::optional<qint64>& n) { return n ? QVariant(*n) : QVariant(); };
    const auto text = [](const std::optional<QString>& t) { return t ? QVariant(*t) : QVariant(); };
    switch (field) {
    case Field::ID:
        return number(id);
    case Field::Page:
        return number(page);
    case Field::Roman:
        return text(roman);
    case Field::Body:
        return text(body);
    case Field::Note:
        return text(note);
    }
    return {};
}

} // namespace velmo::data
