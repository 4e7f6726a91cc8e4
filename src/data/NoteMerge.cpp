/*
 * Merges filed notes into a book's sections, matched by ID. One scan gathers the sections and
 * marks the notes that are not valid UTF-8. Each filed note then gets its outcome against that
 * snapshot, and the changes go to the book in a single call at the end.
 */
#include "data/NoteMerge.h"

#include "data/Book.h"

#include <QHash>
#include <QSet>
#include <QUtf8StringView>

#include <algorithm>
#include <utility>

namespace velmo::data {

int NoteMergeReport::count(NoteOutcome outcome) const {
    return int(
        std::count_if(notes.begin(), notes.end(), [outcome](const MergedNote& n) { return n.outcome == outcome; }));
}

// An empty report is complete; a single note left out, say for an unknown ID, makes it false.
bool NoteMergeReport::complete() const {
    return std::all_of(notes.begin(), notes.end(), [](const MergedNote& n) {
        return n.outcome == NoteOutcome::Written || n.outcome == NoteOutcome::AlreadyThere ||
               n.outcome == NoteOutcome::Replaced;
    });
}

Result<NoteMergeReport> mergeNotes(Book& book, const std::vector<FiledNote>& notes, bool replace) {
    // The book's sections without their bodies, read once, by key; and by ID.
    std::vector<std::pair<Book::Key, Section>> sections;
    QHash<qint64, QList<int>> sectionsById;
    // A note stored as bytes that are no UTF-8 text reads as another text, and can
    // neither be compared with a file's note nor be written over as read.
    QSet<int> unreadable;
    const Status read =
        book.scan({Field::Page, Field::Roman, Field::Note}, std::nullopt, [&](Book::Key key, const StoredRow& row) {
            // Must come before the row is appended: size() is the position it is about to get. A
            // row without a number for its ID is stored but never matched.
            if (const auto id = row.number(Field::ID))
                sectionsById[*id].append(int(sections.size()));
            const std::string_view note = row.utf8(Field::Note);
            if (!QUtf8StringView(note.data(), qsizetype(note.size())).isValidUtf8())
                unreadable.insert(int(sections.size()));
            sections.emplace_back(key, row.section());
            return true;
        });
    if (!read)
        return Result<NoteMergeReport>::failure(read.error());

    NoteMergeReport report;
    std::vector<Book::NoteChange> writes;
    for (const FiledNote& filed : notes) {
        // A filed section that holds no note leaves no entry in the report.
        if (!holdsNote(filed.section.note))
            continue;
        // Written stands unless a branch below replaces it, so it remains for a single matching
        // section that holds no note yet.
        MergedNote merged{NoteOutcome::Written, filed.line, filed.section.id, {}, 0};
        const QList<int> found = filed.section.id ? sectionsById.value(*filed.section.id) : QList<int>();
        merged.sections = int(found.size());
        if (!filed.section.id) {
            merged.outcome = NoteOutcome::NoId;
        } else if (found.isEmpty()) {
            merged.outcome = NoteOutcome::UnknownId;
        } else if (found.size() > 1) {
            merged.outcome = NoteOutcome::SharedId;
        } else {
            const auto& [key, section] = sections[std::size_t(found.front())];
            merged.heading = noteHeading(section);
            // Tested before the comparison, since the decoded text could happen to equal the filed
            // note.
            if (unreadable.contains(found.front()))
                merged.outcome = NoteOutcome::Unreadable;
            else if (section.note == filed.section.note)
                merged.outcome = NoteOutcome::AlreadyThere;
            else if (holdsNote(section.note))
                merged.outcome = replace ? NoteOutcome::Replaced : NoteOutcome::Kept;
            if (merged.outcome == NoteOutcome::Written || merged.outcome == NoteOutcome::Replaced)
                writes.push_back({key, section.note, filed.section.note});
        }
        report.notes.push_back(std::move(merged));
    }
    // The outcomes above were set before anything was written, so a failure here returns the error
    // without the report.
    if (!writes.empty()) {
        if (const Status written = book.writeNotes(writes); !written)
            return Result<NoteMergeReport>::failure(written.error());
    }
    return report;
}

} // namespace velmo::data
