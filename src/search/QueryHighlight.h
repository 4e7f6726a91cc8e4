// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/Criterion.h"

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

// Selects the find's hit, length characters of the page text from start, and
// marks it so that it shows while the focus is elsewhere too (in the find box):
// in the selection colours and lined above and below, which sets it apart from
// the query's marks. The mark goes with the next hit, the next redraw, or as soon
// as the page's selection is no longer the hit (dropStaleFindHit).
void showFindHit(QPlainTextEdit* page, int start, int length);
void dropStaleFindHit(QPlainTextEdit* page);

} // namespace velmo::search
