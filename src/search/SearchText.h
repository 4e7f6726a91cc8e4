#pragma once

#include "data/Criterion.h"
#include "data/Section.h"

#include <QString>

#include <array>
#include <optional>

namespace velmo::data {
class BookCursor;
}

// The texts the search tools build and measure, apart from the windows that show them.
namespace velmo::search {

enum class FindDirection { First, Next, Previous, Last };

// Runs one find on the cursor; true when it landed on a matching row. The cursor
// stays where it was when nothing matched, and the reposition notice has run either way.
bool runFind(data::BookCursor& cursor, const data::Criterion& criterion, FindDirection direction);

// Leading and trailing blanks removed (blanks only: a tab or a line break stays).
QString trimBlanks(const QString& text);

// What the find box holds once a search starts: trimmed, and in Whole Word mode
// padded with one blank on each side, which the reader then sees in the box.
QString findBoxText(const QString& typed, bool wholeWord);

// A text anywhere in a field: "*" + text + "*". The reader's wildcards keep their
// meaning; the pattern always reaches the book as a value.
QString containsPattern(const QString& text);

// First occurrence of needle in haystack at or after from, letters compared without
// regard to case; -1 when there is none.
int indexOfIgnoringCase(const QString& haystack, const QString& needle, int from = 0);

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
