#include "search/SearchText.h"

#include "data/BookCursor.h"

#include <utility>
#include <vector>

namespace velmo::search {

bool runFind(data::BookCursor& cursor, const data::Criterion& criterion, FindDirection direction) {
    switch (direction) {
    case FindDirection::First:
        return cursor.findFirst(criterion);
    case FindDirection::Next:
        return cursor.findNext(criterion);
    case FindDirection::Previous:
        return cursor.findPrevious(criterion);
    case FindDirection::Last:
        return cursor.findLast(criterion);
    }
    return false;
}

int indexOfIgnoringCase(const QString& haystack, const QString& needle, int from) {
    if (needle.isEmpty() || from < 0 || from > haystack.size())
        return -1;
    return int(haystack.indexOf(needle, from, Qt::CaseInsensitive));
}

std::optional<data::Criterion> queryCriterion(const QueryForm& form) {
    if (form.texts[0].isEmpty())
        return std::nullopt;
    std::vector<std::pair<data::Connector, data::Criterion>> rest;
    for (std::size_t row = 1; row < form.texts.size(); ++row) {
        // An empty row drops out together with its connector; the next filled row
        // still joins with its own.
        if (form.texts[row].isEmpty())
            continue;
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
    const QString body = section.body ? data::trimBlanks(*section.body).left(70) : QString();
    return QStringLiteral(" Page: ") + page + QStringLiteral("  ") + body + QStringLiteral("...");
}

} // namespace velmo::search
