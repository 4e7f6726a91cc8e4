// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/NoteMerge.h"

#include "data/store/Book.h"

#include <QHash>
#include <QSet>
#include <QUtf8StringView>

#include <algorithm>
#include <utility>

namespace velmo::data {

// Carries a parsed work file into a book and tells what became of each item. mergeWork reads the
// book's sections once, gives each note, bookmark and mark an outcome by the number of sections
// that bear its ID, and gathers what is to be written; only when everything is decided does it
// write, and a dry run stops just before that. The notes go in through Book::writeNotes, bookmarks
// and marks through addAllOrNone. mergeReportText turns the finished report into lines for the
// reader, using count for the totals. count looks at the notes alone, not at bookmarks or marks.
int NoteMergeReport::count(NoteOutcome outcome) const {
    return int(
        std::count_if(notes.begin(), notes.end(), [outcome](const MergedNote& n) { return n.outcome == outcome; }));
}

// Kept and all the skipped outcomes make the merge incomplete, for then the file holds something
// the book does not. A report without entries is complete, since all_of is true for an empty list;
// a blank note in the file gets no entry and so does not count against it.
bool NoteMergeReport::complete() const {
    const auto placed = [](NoteOutcome outcome) {
        return outcome == NoteOutcome::Written || outcome == NoteOutcome::AlreadyThere ||
               outcome == NoteOutcome::Replaced;
    };
    return std::all_of(notes.begin(), notes.end(), [&](const MergedNote& n) { return placed(n.outcome); }) &&
           std::all_of(bookmarks.begin(), bookmarks.end(),
                       [&](const MergedBookmark& b) { return placed(b.outcome); }) &&
           std::all_of(marks.begin(), marks.end(), [&](const MergedMark& m) { return placed(m.outcome); });
}

// Adds every item in one transaction: all of them or, when one cannot be written, none.
template <class Item, class Add>
Status addAllOrNone(Book& book, const std::vector<Item>& items, Add add, const QString& what) {
    // Without items no transaction is opened, so a file that brings no new bookmarks or marks
    // leaves the reader's tables untouched.
    if (items.empty())
        return {};
    // The outer transaction is what binds the items together: addNamedBookmark calls
    // writeOwnTables again, finds a transaction open and sets only a savepoint inside it. When the
    // third of five items fails, the first two go back with the outer rollback.
    return writeOwnTables(
        book,
        [&]() -> Status {
            for (const Item& item : items) {
                // An item's own error goes up unchanged; the text built below is used only when
                // the transaction itself cannot be begun, recorded or committed.
                if (const auto written = add(book, item); !written)
                    return Status::failure(written.error());
            }
            return {};
        },
        [&](const QString& reason) {
            return QStringLiteral("The %1 could not be saved in the book: %2.").arg(what, reason);
        });
}

// Wraps the notes in a work file without bookmarks and marks, so that both entries share one set
// of rules. The bookmark and mark steps of mergeWork then do nothing.
Result<NoteMergeReport> mergeNotes(Book& book, const std::vector<FiledNote>& notes, bool replace) {
    return mergeWork(book, WorkFile{notes, {}, {}}, replace);
}

// Works in two stages: first every item gets its outcome from what the book holds now, then the
// gathered changes are written. A failed read ends the merge before anything is written.
Result<NoteMergeReport> mergeWork(Book& book, const WorkFile& file, bool replace, bool dryRun) {
    const std::vector<FiledNote>& notes = file.notes;
    // The book's sections without their bodies, read once, by key; and by ID.
    std::vector<std::pair<Book::Key, Section>> sections;
    // The lists hold positions in sections, not keys. Several positions under one ID mean that the
    // ID does not tell which section is meant; sections without an ID are left out and can receive
    // nothing.
    QHash<qint64, QList<int>> sectionsById;
    // A note stored as bytes that are no UTF-8 text reads as another text, and can
    // neither be compared with a file's note nor be written over as read.
    QSet<int> unreadable;
    const Status read =
        book.scan({Field::Page, Field::Roman, Field::Note}, std::nullopt, [&](Book::Key key, const StoredRow& row) {
            // The size of sections before the row is added is the position the row is about to
            // take, here and for unreadable below. Both must therefore come before emplace_back.
            if (const auto id = row.number(Field::ID))
                sectionsById[*id].append(int(sections.size()));
            const std::string_view note = row.utf8(Field::Note);
            if (!QUtf8StringView(note.data(), qsizetype(note.size())).isValidUtf8())
                unreadable.insert(int(sections.size()));
            sections.emplace_back(key, row.section());
            return true;
        });
    // A scan that broke off would make known IDs look unknown and shared ones look single, so a
    // part of the sections is not used.
    if (!read)
        return Result<NoteMergeReport>::failure(read.error());

    NoteMergeReport report;
    std::vector<Book::NoteChange> writes;
    for (const FiledNote& filed : notes) {
        // A blank note would otherwise be able to replace a real one. It gets no entry in the
        // report either.
        if (!holdsNote(filed.section.note))
            continue;
        MergedNote merged{NoteOutcome::Written, filed.line, filed.section.id, {}, 0};
        // A note without an ID gets an empty list here, which is why the missing ID must be tested
        // before the empty list: otherwise it would be reported as an unknown ID.
        const QList<int> found = filed.section.id ? sectionsById.value(*filed.section.id) : QList<int>();
        merged.sections = int(found.size());
        if (!filed.section.id) {
            merged.outcome = NoteOutcome::NoId;
        } else if (found.isEmpty()) {
            merged.outcome = NoteOutcome::UnknownId;
        } else if (found.size() > 1) {
            merged.outcome = NoteOutcome::SharedId;
        } else {
            // Exactly one section is left at this point, so front() is the section meant.
            const auto& [key, section] = sections[std::size_t(found.front())];
            merged.heading = noteHeading(section);
            // The order of the tests matters. Unreadable comes first because the text read is not
            // what is stored, and so must not be compared. Equality comes before the test for
            // another note, so that the same note is not reported as replaced or kept. When none
            // of them holds, the section's note is missing or blank and the outcome stays Written.
            if (unreadable.contains(found.front()))
                merged.outcome = NoteOutcome::Unreadable;
            else if (section.note == filed.section.note)
                merged.outcome = NoteOutcome::AlreadyThere;
            else if (holdsNote(section.note))
                merged.outcome = replace ? NoteOutcome::Replaced : NoteOutcome::Kept;
            // The change carries the note as it was read beside the new one. Kept, AlreadyThere
            // and Unreadable give no change, so those sections are not touched.
            if (merged.outcome == NoteOutcome::Written || merged.outcome == NoteOutcome::Replaced)
                writes.push_back({key, section.note, filed.section.note});
        }
        report.notes.push_back(std::move(merged));
    }

    std::vector<NamedBookmark> added;
    if (!file.bookmarks.empty()) {
        // The book's bookmarks are read only when the file brings some, so a file of notes alone
        // does not depend on that table being readable.
        const auto held = namedBookmarks(book);
        if (!held)
            return Result<NoteMergeReport>::failure(held.error());
        for (const FiledBookmark& filed : file.bookmarks) {
            const NamedBookmark& b = filed.bookmark;
            MergedBookmark merged{NoteOutcome::Written, filed.line, b.id, b.name};
            const QList<int> found = b.id ? sectionsById.value(*b.id) : QList<int>();
            // Name and ID decide; page, label and date do not. "Start" on ID 12 and "Start" on ID
            // 30 are two bookmarks, while "Start" on ID 12 with another date is the same one.
            const auto same = [&](const NamedBookmark& other) { return other.name == b.name && other.id == b.id; };
            if (!b.id)
                merged.outcome = NoteOutcome::NoId;
            else if (found.isEmpty())
                merged.outcome = NoteOutcome::UnknownId;
            else if (found.size() > 1)
                merged.outcome = NoteOutcome::SharedId;
            else if (std::any_of(held->begin(), held->end(), same) || std::any_of(added.begin(), added.end(), same))
                merged.outcome = NoteOutcome::AlreadyThere;
            if (merged.outcome == NoteOutcome::Written) {
                // The bookmark takes the page and label its section has in this book.
                NamedBookmark placed = b;
                // Written is left only when the ID was found on exactly one section, so front()
                // exists here.
                const Section& section = sections[std::size_t(found.front())].second;
                placed.page = section.page;
                placed.roman = section.roman;
                added.push_back(std::move(placed));
            }
            report.bookmarks.push_back(std::move(merged));
        }
    }
    std::vector<PassageMark> marked;
    if (!file.marks.empty()) {
        const auto held = passageMarks(book);
        if (!held)
            return Result<NoteMergeReport>::failure(held.error());
        // The date is left out of the comparison, so a mark made at another moment but otherwise
        // equal is not added again. Colour and hash do count: the same passage in another colour
        // is a further mark.
        const auto same = [](const PassageMark& a, const PassageMark& b) {
            return a.id == b.id && a.start == b.start && a.length == b.length && a.colour == b.colour &&
                   a.hash == b.hash;
        };
        for (const FiledMark& filed : file.marks) {
            const PassageMark& m = filed.mark;
            MergedMark merged{NoteOutcome::Written, filed.line, m.id};
            // A mark's ID is a plain number, not an optional one, so NoId does not arise for
            // marks.
            const QList<int> found = sectionsById.value(m.id);
            const auto sameAsThis = [&](const PassageMark& other) { return same(other, m); };
            if (found.isEmpty())
                merged.outcome = NoteOutcome::UnknownId;
            else if (found.size() > 1)
                merged.outcome = NoteOutcome::SharedId;
            else if (std::any_of(held->begin(), held->end(), sameAsThis) ||
                     std::any_of(marked.begin(), marked.end(), sameAsThis))
                merged.outcome = NoteOutcome::AlreadyThere;
            else
                marked.push_back(m);
            report.marks.push_back(merged);
        }
    }
    // Everything above only reads, so a dry run gives the same outcomes as a real merge. Written
    // and Replaced then mean what would be done.
    if (dryRun)
        return report;
    // Notes, bookmarks and marks are written in this order, each group by a call of its own, and
    // the first failure ends the merge with its message instead of the report.
    if (!writes.empty()) {
        if (const Status written = book.writeNotes(writes); !written)
            return Result<NoteMergeReport>::failure(written.error());
    }
    if (const Status written = addAllOrNone(book, added, addNamedBookmark, QStringLiteral("bookmarks")); !written)
        return Result<NoteMergeReport>::failure(written.error());
    if (const Status written = addAllOrNone(book, marked, addPassageMark, QStringLiteral("marks")); !written)
        return Result<NoteMergeReport>::failure(written.error());
    return report;
}

namespace {

QString idText(const MergedNote& note) {
    return note.id ? QStringLiteral(", ID %1").arg(*note.id) : QString();
}

// One line for each note that did not simply go in, so that the reader can see to it.
QString listed(const MergedNote& note) {
    const QString where = QStringLiteral("line %1%2").arg(note.line).arg(idText(note));
    switch (note.outcome) {
    case NoteOutcome::Kept:
        // Both texts are passed in one arg call, which fills the places in a single pass: a
        // heading that itself contains "%1" is left as it is.
        return QStringLiteral("%1 (%2): kept the book's own note, which differs; --replace puts this one in its place")
            .arg(where, note.heading);
    case NoteOutcome::Replaced:
        return QStringLiteral("%1 (%2): replaced the book's own note, which differed").arg(where, note.heading);
    case NoteOutcome::UnknownId:
        return QStringLiteral("%1: no section of the book has this ID; skipped").arg(where);
    case NoteOutcome::NoId:
        return QStringLiteral("%1: the note has no ID; skipped").arg(where);
    case NoteOutcome::SharedId:
        return QStringLiteral("%1: %2 sections of the book have this ID; skipped").arg(where).arg(note.sections);
    case NoteOutcome::Unreadable:
        return QStringLiteral("%1 (%2): the book's own note there is not UTF-8 text, so it cannot be compared; "
                              "skipped")
            .arg(where, note.heading);
    // These two need nothing from the reader. They give an empty text, which mergeReportText takes
    // as no line.
    case NoteOutcome::Written:
    case NoteOutcome::AlreadyThere:
        break;
    }
    return {};
}

// A named bookmark that could not be placed.
QString listed(const MergedBookmark& bookmark) {
    // The line number is filled in first, then name and ID together, so that a percent sign and
    // digit in a bookmark's name is not taken for a place to fill.
    const QString where =
        QStringLiteral("line %1 (the bookmark \"%2\"%3)")
            .arg(bookmark.line)
            .arg(bookmark.name, bookmark.id ? QStringLiteral(", ID %1").arg(*bookmark.id) : QString());
    switch (bookmark.outcome) {
    case NoteOutcome::UnknownId:
        return QStringLiteral("%1: no section of the book has this ID; skipped").arg(where);
    case NoteOutcome::NoId:
        return QStringLiteral("%1: the bookmark has no ID; skipped").arg(where);
    case NoteOutcome::SharedId:
        return QStringLiteral("%1: more than one section of the book has this ID; skipped").arg(where);
    // Of the outcomes mergeWork gives a bookmark, only Written and AlreadyThere come here, and
    // both leave the book with the bookmark.
    default:
        return {};
    }
}

// A mark that could not be placed.
QString listed(const MergedMark& mark) {
    const QString where = QStringLiteral("line %1 (a mark, ID %2)").arg(mark.line).arg(mark.id);
    switch (mark.outcome) {
    case NoteOutcome::UnknownId:
        return QStringLiteral("%1: no section of the book has this ID; skipped").arg(where);
    case NoteOutcome::SharedId:
        return QStringLiteral("%1: more than one section of the book has this ID; skipped").arg(where);
    default:
        return {};
    }
}

} // namespace

// The single lines come first, in the order of the report, and the totals last. The line of note
// totals is there even when the file had no notes.
QString mergeReportText(const NoteMergeReport& report) {
    QString text;
    for (const MergedNote& note : report.notes) {
        if (const QString line = listed(note); !line.isEmpty())
            text += line + u'\n';
    }
    for (const MergedBookmark& bookmark : report.bookmarks) {
        if (const QString line = listed(bookmark); !line.isEmpty())
            text += line + u'\n';
    }
    for (const MergedMark& mark : report.marks) {
        if (const QString line = listed(mark); !line.isEmpty())
            text += line + u'\n';
    }
    // Four outcomes are summed as skipped and the other four have a number each, so the five
    // numbers add up to the notes in the report. A new outcome has to be added here or in the text
    // below to keep that so.
    const int skipped = report.count(NoteOutcome::UnknownId) + report.count(NoteOutcome::NoId) +
                        report.count(NoteOutcome::SharedId) + report.count(NoteOutcome::Unreadable);
    text += QStringLiteral("Notes written: %1, already in the book: %2, replaced: %3, kept: %4, skipped: %5.\n")
                .arg(report.count(NoteOutcome::Written))
                .arg(report.count(NoteOutcome::AlreadyThere))
                .arg(report.count(NoteOutcome::Replaced))
                .arg(report.count(NoteOutcome::Kept))
                .arg(skipped);
    // Left out when the file brought no bookmarks; the marks below are treated likewise. The
    // counting is done here because NoteMergeReport::count covers notes only.
    if (!report.bookmarks.empty()) {
        const auto count = [&](NoteOutcome outcome) {
            return std::count_if(report.bookmarks.begin(), report.bookmarks.end(),
                                 [&](const MergedBookmark& b) { return b.outcome == outcome; });
        };
        text += QStringLiteral("Bookmarks added: %1, already in the book: %2, skipped: %3.\n")
                    .arg(count(NoteOutcome::Written))
                    .arg(count(NoteOutcome::AlreadyThere))
                    .arg(count(NoteOutcome::UnknownId) + count(NoteOutcome::NoId) + count(NoteOutcome::SharedId));
    }
    if (!report.marks.empty()) {
        const auto count = [&](NoteOutcome outcome) {
            return std::count_if(report.marks.begin(), report.marks.end(),
                                 [&](const MergedMark& m) { return m.outcome == outcome; });
        };
        text += QStringLiteral("Marks added: %1, already in the book: %2, skipped: %3.\n")
                    .arg(count(NoteOutcome::Written))
                    .arg(count(NoteOutcome::AlreadyThere))
                    .arg(count(NoteOutcome::UnknownId) + count(NoteOutcome::SharedId));
    }
    return text;
}

} // namespace velmo::data
