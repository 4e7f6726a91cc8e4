// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/MyNotes.h"

#include "data/store/Notes.h"
#include "data/store/ReaderWork.h"

#include <QHash>

#include <algorithm>

namespace velmo::output {

using namespace velmo::data;

namespace {

// Gathers the sections that hold a note or a mark and decides which of them a filter lets through.
// myNotes() first reads the note dates and the marks, groups the marks by section ID, and then
// scans the book once, joining both to each row. matchesFilter() works on the finished entries
// with the words from filterWords().
QString firstLineOf(const QString& note) {
    for (const QStringView line : QStringView(note).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.toString();
    }
    return {};
}

// What the marks of one section show in the list.
struct SectionMarks {
    std::vector<MarkColour> colours;
    QDateTime latest;
};

QDateTime later(const QDateTime& a, const QDateTime& b) {
    if (!a.isValid())
        return b;
    // An invalid date counts as older than a valid one; two invalid dates give an invalid one.
    return b.isValid() && b > a ? b : a;
}

} // namespace

bool MyNote::hasNote() const {
    return holdsNote(section.note);
}

Result<std::vector<MyNote>> myNotes(const Book& book) {
    using R = Result<std::vector<MyNote>>;
    const auto dates = noteDates(book);
    if (!dates)
        return R::failure(dates.error());
    const auto marks = passageMarks(book);
    if (!marks)
        return R::failure(marks.error());
    QHash<qint64, SectionMarks> marked;
    for (const PassageMark& mark : *marks) {
        SectionMarks& section = marked[mark.id];
        if (std::find(section.colours.begin(), section.colours.end(), mark.colour) == section.colours.end())
            section.colours.push_back(mark.colour);
        section.latest = later(section.latest, mark.made);
    }
    std::vector<MyNote> all;
    const Status read =
        book.scan({Field::Page, Field::Roman, Field::Note}, std::nullopt, [&](Book::Key key, const StoredRow& row) {
            const auto id = row.number(Field::ID);
            // Marks are looked up by section ID, the note dates further down by the row's key. A
            // row without an ID counts as unmarked.
            const auto marks = id ? marked.constFind(*id) : marked.constEnd();
            // Skips most of the work for a plain row before its section is built; the second check
            // below drops notes that are present but that hasNote() rejects.
            if (row.isNull(Field::Note) && marks == marked.constEnd())
                return true;
            MyNote note{key, row.section(), {}, {}, {}, {}};
            const bool noted = note.hasNote();
            if (!noted && marks == marked.constEnd())
                return true;
            note.label = note.section.roman.value_or(QString()).trimmed();
            if (noted) {
                note.firstLine = firstLineOf(*note.section.note);
                note.changed = dates->value(key);
            }
            if (marks != marked.constEnd()) {
                note.colours = marks->colours;
                note.changed = later(note.changed, marks->latest);
            }
            all.push_back(std::move(note));
            return true;
        });
    // A failed scan gives up the entries collected so far, so a partial list is never returned.
    if (!read)
        return R::failure(read.error());
    return all;
}

QStringList filterWords(const QString& filter) {
    // Only spaces separate words, and runs of them count once: "red  12" gives "red" and "12".
    return filter.split(u' ', Qt::SkipEmptyParts);
}

bool matchesFilter(const MyNote& note, const QStringList& words) {
    // With no words this is true, so an empty filter lists everything. The page must equal the
    // word: "12" matches page 12 but not page 112.
    return std::all_of(words.begin(), words.end(), [&](const QString& word) {
        return (note.section.note && note.section.note->contains(word, Qt::CaseInsensitive)) ||
               note.label.contains(word, Qt::CaseInsensitive) ||
               (note.section.page && QString::number(*note.section.page) == word) ||
               std::any_of(note.colours.begin(), note.colours.end(), [&](MarkColour colour) {
                   return markColourName(colour).contains(word, Qt::CaseInsensitive);
               });
    });
}

} // namespace velmo::output
