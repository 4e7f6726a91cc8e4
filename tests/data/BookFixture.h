// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/TestBook.h"

#include <QString>

#include <vector>

// The small book most data tests run on: two parts, roman labels, notes NULL,
// empty and set, "love" in bodies 2, 3, 4 and 8 and in note 7.
inline std::vector<velmo::data::Section> smallBookRows() {
    using velmo::test::section;
    auto rows = std::vector<velmo::data::Section>{
        section(1, 3, QStringLiteral("Part One"), QStringLiteral("THE FIRST PART")),
        section(2, 3, QStringLiteral("I"), QStringLiteral("In the beginning was love."), QStringLiteral("first note")),
        section(3, 4, QString(), QStringLiteral("Love is patient, love is kind.")),
        section(4, 4, QString(), QStringLiteral("The fire and the LOVE together."), QString()),
        section(5, 5, QStringLiteral("II"), QStringLiteral("Fire alone.")),
        section(6, 6, QStringLiteral("Part Two"), QStringLiteral("THE SECOND PART")),
        section(7, 7, QStringLiteral("III"), QStringLiteral("Nothing here; it's quiet."),
                QStringLiteral("a note with love")),
        section(8, 12, QStringLiteral("IV"), QStringLiteral("Last words about love.")),
    };
    rows[3].roman.reset(); // a NULL label beside the empty one of row 3
    return rows;
}
