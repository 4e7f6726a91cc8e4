// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/SectionRange.h"

#include "data/store/Notes.h"
#include "output/Print.h"

#include <optional>

namespace velmo::output {

using data::Field;

namespace {

// Turns two typed pages or labels into a run of sections, and that run into sheet texts or one
// text file. findSectionRange turns away empty boxes, then byPage or byLabel scans the book and
// counts rows to learn where the run begins and ends. The SectionRange they return is read again
// by rangeTexts, whose sheets rangeFileText joins. Failures travel back as messages for the
// reader.
const QString kCrLf = QStringLiteral("\r\n");

// Where a section stands: its key and its place in book order.
struct Place {
    // The key lets a later scan start at this section; the index, counted from 0 within one scan,
    // gives order and distance without relying on how keys are ordered.
    data::Book::Key key = 0;
    qint64 index = 0;
};

QString boxName(bool isFrom) {
    return isFrom ? QStringLiteral("From") : QStringLiteral("To");
}

// The whole trimmed text must be one number: " 45 " gives 45, while "45a" or a number too large
// for 64 bits fails. A negative number passes here and is left to the check against the book's
// pages.
Result<qint64> pageNumber(const QString& typed, bool isFrom) {
    bool ok = false;
    const qint64 page = typed.trimmed().toLongLong(&ok);
    if (!ok)
        return Result<qint64>::failure(QStringLiteral("\"%1\" is not a page number. Please type a page number in %2.")
                                           .arg(typed.trimmed(), boxName(isFrom)));
    return page;
}

Result<SectionRange> byPage(const data::Book& book, const QString& fromText, const QString& toText) {
    const Result<qint64> from = pageNumber(fromText, true);
    if (!from)
        return Result<SectionRange>::failure(from.error());
    const Result<qint64> to = pageNumber(toText, false);
    if (!to)
        return Result<SectionRange>::failure(to.error());
    // Both numbers are held against the book's own limits before the scan, from first, so its
    // message wins when both are wrong.
    const auto pages = book.pageRange();
    // A page within the book's pages that no section carries is found missing by the scan below.
    for (const qint64 page : {*from, *to}) {
        if (!pages)
            return Result<SectionRange>::failure(
                QStringLiteral("The book has no page %1. Its sections carry no page numbers.").arg(page));
        if (page < pages->first || page > pages->second)
            return Result<SectionRange>::failure(QStringLiteral("The book has no page %1. Its pages run from %2 to %3.")
                                                     .arg(page)
                                                     .arg(pages->first)
                                                     .arg(pages->second));
    }
    if (*from > *to)
        return Result<SectionRange>::failure(
            QStringLiteral("Page %1 comes after page %2. Please give the range from its first page to its last.")
                .arg(*from)
                .arg(*to));
    std::optional<Place> first;
    std::optional<Place> last;
    qint64 index = 0;
    const Status read = book.scan({Field::Page}, std::nullopt, [&](data::Book::Key key, const data::StoredRow& row) {
        const std::optional<qint64> page = row.number(Field::Page);
        // A row without a page number never equals a typed page. The first hit is kept for from,
        // but each later hit replaces last: with pages 4, 5, 5, 6 the range 5 to 5 takes indexes 1
        // and 2, two sections.
        if (page == *from && !first)
            first = Place{key, index};
        if (page == *to)
            last = Place{key, index};
        ++index;
        // The scan runs to the end of the book, because a later row may still stand on page to.
        return true;
    });
    if (!read)
        return Result<SectionRange>::failure(read.error());
    // Both places are proved present here, which the dereferences below depend on.
    for (const auto& [place, page] : {std::pair{first, *from}, std::pair{last, *to}}) {
        if (!place)
            return Result<SectionRange>::failure(
                QStringLiteral("The book has no section on page %1. Please choose a page that has one.").arg(page));
    }
    // Page numbers need not rise in book order. If page 7 stands before page 5, the range 5 to 7
    // passes the number check above but would run backwards, so it is refused here.
    if (last->index < first->index)
        return Result<SectionRange>::failure(
            QStringLiteral("Page %1 comes after page %2 in the book. Please give the range from its first page to "
                           "its last.")
                .arg(*from)
                .arg(*to));
    // Both ends belong to the range: indexes 3 and 7 make 5 sections.
    return SectionRange{first->key, last->key, last->index - first->index + 1};
}

Result<SectionRange> byLabel(const data::Book& book, const QString& fromText, const QString& toText) {
    const QString from = fromText.trimmed();
    const QString to = toText.trimmed();
    // A row without a label matches nothing; otherwise spaces around the label and letter case are
    // ignored.
    const auto labelled = [](const data::StoredRow& row, const QString& label) {
        const std::optional<QString> roman = row.text(Field::Roman);
        return roman && roman->trimmed().compare(label, Qt::CaseInsensitive) == 0;
    };
    std::optional<Place> first;
    std::optional<Place> last;
    bool toBefore = false; // a section labelled to stands before from
    qint64 index = 0;
    const Status read = book.scan({Field::Roman}, std::nullopt, [&](data::Book::Key key, const data::StoredRow& row) {
        // from is tested before to, so one row can be both ends: the same label in both boxes
        // gives a range of one section.
        if (!first && labelled(row, from))
            first = Place{key, index};
        if (labelled(row, to)) {
            // A match for to counts only once from has been found. With labels v, i, v the range i
            // to v notes the first v in toBefore and ends at the second, giving two sections.
            if (first)
                last = Place{key, index};
            else
                toBefore = true;
        }
        ++index;
        // Stops at the first row that closes the range, so a later section with the same label
        // cannot lengthen it.
        return !last;
    });
    if (!read)
        return Result<SectionRange>::failure(read.error());
    if (!first)
        return Result<SectionRange>::failure(QStringLiteral("The book has no section labelled %1.").arg(from));
    // toBefore separates a label the book lacks from one that stands only before from; the latter
    // gets the message about order below.
    if (!last && !toBefore)
        return Result<SectionRange>::failure(QStringLiteral("The book has no section labelled %1.").arg(to));
    if (!last)
        return Result<SectionRange>::failure(
            QStringLiteral("Section %1 comes after section %2 in the book. Please give the range from its first "
                           "section to its last.")
                .arg(from, to));
    return SectionRange{first->key, last->key, last->index - first->index + 1};
}

} // namespace

Result<SectionRange> findSectionRange(const data::Book& book, RangeBy by, const QString& from, const QString& to) {
    // Both boxes are checked before the book is read, and the message names the first empty one.
    for (const auto& [typed, isFrom] : {std::pair{from, true}, std::pair{to, false}}) {
        if (typed.trimmed().isEmpty())
            return Result<SectionRange>::failure(
                QStringLiteral("Please type the %1 of the range in %2.")
                    .arg(by == RangeBy::Page ? QStringLiteral("page") : QStringLiteral("section label"),
                         boxName(isFrom)));
    }
    return by == RangeBy::Page ? byPage(book, from, to) : byLabel(book, from, to);
}

Result<QStringList> rangeTexts(const data::Book& book, const SectionRange& range, bool notes) {
    QStringList texts;
    QString text;
    std::optional<qint64> page; // of the sheet being made
    // Closes the sheet being made. Nothing gathered adds no sheet, and a sheet for which no page
    // number has been met is cited with an empty page.
    const auto finish = [&] {
        if (!text.isEmpty())
            texts.append(printedPageText(text, page ? QString::number(*page) : QString()));
        text.clear();
    };
    qint64 taken = 0;
    const Status read = book.scan(
        {Field::Page, Field::Body, Field::Note}, range.first, [&](data::Book::Key key, const data::StoredRow& row) {
            // A section without a page number goes with the page it stands on.
            const std::optional<qint64> sectionPage = row.number(Field::Page);
            // The finished sheet must be closed before page changes, since finish cites the old
            // number. Sections on pages 45, none, 45, 46 make two sheets, the first holding three
            // sections. Sections ahead of the first numbered one join that page's sheet.
            if (sectionPage && page && *sectionPage != *page)
                finish();
            if (sectionPage)
                page = sectionPage;
            text += row.text(Field::Body).value_or(QString()) + kCrLf;
            if (const std::optional<QString> note = row.text(Field::Note); notes && data::holdsNote(note))
                text += QStringLiteral("Your Note:") + kCrLf + *note + kCrLf;
            text += kCrLf;
            ++taken;
            // Ends at the last key or after count sections, whichever comes first, so the count
            // still bounds the run if that key is not met.
            return key != range.last && taken < range.count;
        });
    if (!read)
        return Result<QStringList>::failure(read.error());
    // No change of page follows the last sheet, so it is closed here.
    finish();
    return texts;
}

QString rangeFileText(const QStringList& texts) {
    QString file;
    for (const QString& text : texts)
        file += text + kCrLf + kCrLf;
    return file;
}

} // namespace velmo::output
