// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Book.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

// A run of the book's sections, from one page or label to another, and the sheets and text file made of it.
namespace velmo::output {

enum class RangeBy { Page, Label };

// The sections from first to last, both included, in book order.
struct SectionRange {
    data::Book::Key first = 0;
    data::Book::Key last = 0;
    qint64 count = 0;
};

// By page, the range runs from the first section of page from to the last section of page to. By label,
// from the first section labelled from (letters compared without regard to case) to the first one labelled
// to at or after it. Fails with the message to show the reader: a box left empty, a page that is no
// number, a page or label the book lacks, a range that begins after it ends.
Result<SectionRange> findSectionRange(const data::Book& book, RangeBy by, const QString& from, const QString& to);

// The texts of the range's sheets, one for each printed page of the book: its sections as the page shows
// them (each body followed by an empty line), with each note below its section when notes is set, and the
// citation of the page, as File, "&Print" prints a page. Fails when the book cannot be read.
Result<QStringList> rangeTexts(const data::Book& book, const SectionRange& range, bool notes);

// The texts as one text file: each followed by an empty line, every line ending in CR LF.
QString rangeFileText(const QStringList& texts);

} // namespace velmo::output
