// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/MyNotes.h"

#include "data/store/Notes.h"
#include "data/store/ReaderWork.h"

#include <algorithm>

namespace velmo::output {

using namespace velmo::data;

namespace {

QString firstLineOf(const QString& note) {
    for (const QStringView line : QStringView(note).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.toString();
    }
    return {};
}

} // namespace

Result<std::vector<MyNote>> myNotes(const Book& book) {
    using R = Result<std::vector<MyNote>>;
    const auto dates = noteDates(book);
    if (!dates)
        return R::failure(dates.error());
    std::vector<MyNote> all;
    const Status read =
        book.scan({Field::Page, Field::Roman, Field::Note}, std::nullopt, [&](Book::Key key, const StoredRow& row) {
            if (row.isNull(Field::Note))
                return true;
            Section section = row.section();
            if (!holdsNote(section.note))
                return true;
            MyNote note{key, std::move(section), {}, {}, dates->value(key)};
            note.label = note.section.roman.value_or(QString()).trimmed();
            note.firstLine = firstLineOf(*note.section.note);
            all.push_back(std::move(note));
            return true;
        });
    if (!read)
        return R::failure(read.error());
    return all;
}

QStringList filterWords(const QString& filter) {
    return filter.split(u' ', Qt::SkipEmptyParts);
}

bool matchesFilter(const MyNote& note, const QStringList& words) {
    return std::all_of(words.begin(), words.end(), [&](const QString& word) {
        return note.section.note->contains(word, Qt::CaseInsensitive) ||
               note.label.contains(word, Qt::CaseInsensitive) ||
               (note.section.page && QString::number(*note.section.page) == word);
    });
}

} // namespace velmo::output
