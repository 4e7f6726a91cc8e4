#include "navigation/Bookmarks.h"

#include "navigation/NumericText.h"
#include "settings/Settings.h"

namespace velmo::navigation {

using settings::BookMarkID;
using settings::BookMarkPage;
using settings::BookMarkSection;
using settings::BookMarkText;

Bookmark slot(int s) {
    return {BookMarkText[s], BookMarkSection[s], BookMarkPage[s], BookMarkID[s]};
}

void setSlot(int s, const Bookmark& bookmark) {
    BookMarkText[s] = bookmark.text;
    BookMarkSection[s] = bookmark.section;
    BookMarkPage[s] = bookmark.page;
    BookMarkID[s] = bookmark.id;
}

BookmarkRows usableSlots() {
    BookmarkRows rows;
    for (int s = 0; s < kBookmarkSlots; ++s)
        rows[s] = slot(s);
    return rows;
}

QString sectionLabel(const data::Section& section) {
    return section.roman ? section.roman->trimmed() : QStringLiteral(" ");
}

QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

std::optional<int> freeSlot() {
    for (int s = 0; s < kBookmarkSlots; ++s) {
        if (BookMarkText[s].isEmpty())
            return s;
    }
    return std::nullopt;
}

void fillSlot(int s, const QString& description, const data::Section& section) {
    setSlot(s, {description.trimmed(), sectionLabel(section), section.page ? QString::number(*section.page) : QString(),
                section.id ? QString::number(*section.id) : QString()});
}

bool isListed(int s) {
    return numericValue(BookMarkID[s]) > 0;
}

bool isShownInMenu(int s) {
    return !BookMarkText[s].isEmpty();
}

QString menuCaption(int s) {
    return BookMarkSection[s] + u' ' + BookMarkText[s];
}

std::vector<Bookmark> addedSince(const BookmarkRows& copyAtOpen) {
    std::vector<Bookmark> added;
    for (int s = 0; s < kBookmarkSlots; ++s) {
        if (copyAtOpen[s].text.isEmpty() && !BookMarkText[s].isEmpty())
            added.push_back(slot(s));
    }
    return added;
}

void packRows(const BookmarkRows& rows, const std::vector<Bookmark>& added) {
    const Bookmark cleared{QString(), QString(), QString(), QStringLiteral("-1")};
    int j = 0;
    for (int x = 0; x < kBookmarkSlots; ++x) {
        setSlot(x, cleared);
        if (!rows[x].text.isEmpty())
            setSlot(j++, {rows[x].text, rows[x].section, rows[x].page, numberText(numericValue(rows[x].id))});
    }
    for (const Bookmark& bookmark : added) {
        if (j >= kBookmarkSlots)
            break;
        setSlot(j++, bookmark);
    }
}

} // namespace velmo::navigation
