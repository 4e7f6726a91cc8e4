// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchText.h"

#include "data/finding/JetLike.h"
#include "session/ReaderWindow.h"

#include <utility>
#include <vector>

namespace velmo::search {

bool runFind(session::ReaderWindow& reader, const data::Criterion& criterion, FindDirection direction) {
    switch (direction) {
    case FindDirection::First:
        return reader.moveToFirstMatch(criterion);
    case FindDirection::Next:
        return reader.moveToNextMatch(criterion);
    case FindDirection::Previous:
        return reader.moveToPreviousMatch(criterion);
    case FindDirection::Last:
        return reader.moveToLastMatch(criterion);
    }
    // Each direction returns from its own case, so this line serves only a value outside the
    // enumeration.
    return false;
}

std::optional<std::pair<int, int>> findOnPage(const QString& page, const QString& findText, int from) {
    // The upper test also covers an empty page, since its size 0 is not above any from.
    if (findText.isEmpty() || from < 0 || from >= page.size())
        return std::nullopt;
    // From the place asked for on, so that an occurrence overlapping an earlier one is found too.
    const auto spans = data::LikePattern(data::containsPattern(findText)).occurrences(QStringView(page).mid(from));
    if (spans.empty())
        return std::nullopt;
    return std::pair{from + int(spans.front().first), int(spans.front().second - spans.front().first)};
}

std::optional<data::Criterion> queryCriterion(const QueryForm& form) {
    // Without row 1 there is no query, even when later rows are filled.
    if (form.texts[0].isEmpty())
        return std::nullopt;
    std::vector<std::pair<data::Connector, data::Criterion>> rest;
    for (std::size_t row = 1; row < form.texts.size(); ++row) {
        // An empty row drops out together with its connector; the next filled row
        // still joins with its own.
        if (form.texts[row].isEmpty())
            continue;
        // The connectors begin at row 2, hence row - 1. With rows 1 and 3 filled, connectors[0]
        // goes unused and row 3 joins with connectors[1].
        rest.emplace_back(form.connectors[row - 1],
                          data::Criterion::like(data::Field::Body, data::containsPattern(form.texts[row])));
    }
    return data::Criterion::chain(data::Criterion::like(data::Field::Body, data::containsPattern(form.texts[0])),
                                  std::move(rest));
}

QString queryCountMessage(int rows) {
    return QStringLiteral("Query Results:\r\n\r\nThere were ") + QString::number(rows) +
           QStringLiteral(" paragraph/sections found.\r\n\r\nTo see a nice list of their headers choose the VIEW "
                          "menu then the HEADERS INDEX option.");
}

QString headerLine(const data::Section& section) {
    const QString page = section.page ? QString::number(*section.page) : QString();
    // Trimming comes before the cut, so leading blanks take none of the 70 characters. The dots
    // follow a short or missing body too.
    const QString body = section.body ? data::trimBlanks(*section.body).left(70) : QString();
    return QStringLiteral(" Page: ") + page + QStringLiteral("  ") + body + QStringLiteral("...");
}

} // namespace velmo::search
