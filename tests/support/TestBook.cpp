// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestBook.h"

#include "data/store/Book.h"

namespace velmo::test {

// Builds sections in memory, writes them to a book file and reads its notes back through a newly
// opened book, so that a test compares what reached the file.
data::Section section(qint64 id, qint64 page, const QString& roman, const QString& body, std::optional<QString> note) {
    data::Section s;
    s.id = id;
    s.page = page;
    s.roman = roman;
    s.body = body;
    s.note = std::move(note);
    return s;
}

QString makeBook(const QString& path, const std::vector<data::Section>& rows) {
    const auto written = data::Book::create(path, rows);
    return written ? path : QString();
}

std::vector<std::optional<QString>> notesInFile(const QString& path) {
    std::vector<std::optional<QString>> notes;
    const auto book = data::Book::open(path);
    if (!book)
        return notes;
    // A row without a note still adds an entry, std::nullopt, so positions match the rows.
    for (const auto& row : (*book)->readAll())
        notes.push_back(row.note);
    return notes;
}

} // namespace velmo::test
