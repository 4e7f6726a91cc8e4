// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/Criterion.h"
#include "data/finding/FindText.h"
#include "data/store/Section.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace velmo::session {
class ReaderWindow;
}

// The texts the search tools build and measure, apart from the windows that show them.
namespace velmo::search {

enum class FindDirection { First, Next, Previous, Last };

// Runs one find on the reader's cursor; true when it landed on a matching row. The
// cursor stays where it was when nothing matched, and the reposition notice has run either way.
bool runFind(session::ReaderWindow& reader, const data::Criterion& criterion, FindDirection direction);

// Where the find box's text next occurs in a page text at or after from: the start
// and the length of the occurrence, letters without regard to case and the
// wildcards acting as in the find itself ("l?ve" gives "live"). Nothing when it
// does not occur there, or the text is empty.
std::optional<std::pair<int, int>> findOnPage(const QString& page, const QString& findText, int from = 0);

// The query dialog's seven texts and the connectors of rows 2 to 7.
struct QueryForm {
    std::array<QString, 7> texts;
    std::array<data::Connector, 6> connectors{data::Connector::And, data::Connector::And, data::Connector::And,
                                              data::Connector::And, data::Connector::And, data::Connector::And};
};

// The condition of a query: body contains row 1, then each further row that is not
// empty with its own connector, AND binding before OR. The texts are used as typed.
// Nothing when row 1 is empty.
std::optional<data::Criterion> queryCriterion(const QueryForm& form);

// The count report after a query: "Query Results:", the number on the middle line.
QString queryCountMessage(int rows);

// One line of the headers index: " Page: 12  " and the first 70 characters of the
// trimmed body, then "...".
QString headerLine(const data::Section& section);

} // namespace velmo::search
