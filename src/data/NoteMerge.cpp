#include "data/NoteMerge.h"

#include "data/Book.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace velmo::data {

int NoteMergeReport::count(NoteOutcome outcome) const {
    return int(
        std::count_if(notes.begin(), notes.end(), [outcome](const MergedNote& n) { return n.outcome == outcome; }));
}

bool NoteMergeReport::complete() const {
    return std::all_of(notes.begin(), notes.end(), [](const MergedNote& n) {
        return n.outcome == NoteOutcome::Written || n.outcome == NoteOutcome::AlreadyThere ||
               n.outcome == NoteOutcome::Replaced;
    });
}

Result<NoteMergeReport> mergeNotes(Book& book, const std::vector<FiledNote>& notes, bool replace) {
    QHash<qint64, QList<int>> sectionsById;
    for (int i = 0; i < book.size(); ++i) {
        if (const auto& id = book.row(i).id)
            sectionsById[*id].append(i);
    }

    NoteMergeReport report;
    std::vector<std::pair<int, std::optional<QString>>> writes;
    for (const FiledNote& filed : notes) {
        if (!holdsNote(filed.section.note))
            continue;
        MergedNote merged{NoteOutcome::Written, filed.line, filed.section.id, {}, 0};
        const QList<int> sections = filed.section.id ? sectionsById.value(*filed.section.id) : QList<int>();
        merged.sections = int(sections.size());
        if (!filed.section.id) {
            merged.outcome = NoteOutcome::NoId;
        } else if (sections.isEmpty()) {
            merged.outcome = NoteOutcome::UnknownId;
        } else if (sections.size() > 1) {
            merged.outcome = NoteOutcome::SharedId;
        } else {
            const Section& section = book.row(sections.front());
            merged.heading = noteHeading(section);
            if (section.note == filed.section.note)
                merged.outcome = NoteOutcome::AlreadyThere;
            else if (holdsNote(section.note))
                merged.outcome = replace ? NoteOutcome::Replaced : NoteOutcome::Kept;
            if (merged.outcome == NoteOutcome::Written || merged.outcome == NoteOutcome::Replaced)
                writes.emplace_back(sections.front(), filed.section.note);
        }
        report.notes.push_back(std::move(merged));
    }
    if (!writes.empty()) {
        if (const Status written = book.writeNotes(writes); !written)
            return Result<NoteMergeReport>::failure(written.error());
    }
    return report;
}

} // namespace velmo::data
