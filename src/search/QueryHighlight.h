#pragma once

#include "data/Criterion.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPlainTextEdit;

// While a query is shown, every text of it that occurs on the page is marked, so
// that the reader sees why each section was found.
namespace velmo::search {

// Where the query's texts occur in the page text: [start, end) spans of it, in
// the order of the texts, each text's leftmost first. Letters match without
// regard to case and the wildcards act, as in the query itself.
std::vector<std::pair<qsizetype, qsizetype>> queryMarks(const QString& pageText, const data::Criterion& query);

// Marks those spans of the page box as the find bar's selection shows its text
// (the box's selection colours); no query, no marks.
void markQueryTexts(QPlainTextEdit* page, const std::optional<data::Criterion>& query);

} // namespace velmo::search
