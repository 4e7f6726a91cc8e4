// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/Bookmarks.h"

#include "navigation/NumericText.h"
#include "platform/Services.h"
#include "settings/Settings.h"

namespace velmo::navigation {

using settings::BookMarks;

Bookmark slot(int s) {
    return BookMarks[s];
}

void setSlot(int s, const Bookmark& bookmark) {
    BookMarks[s] = bookmark;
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
        if (BookMarks[s].text.isEmpty())
            return s;
    }
    return std::nullopt;
}

void fillSlot(int s, const QString& description, const data::Section& section) {
    setSlot(s, {description.trimmed(), sectionLabel(section), section.page ? QString::number(*section.page) : QString(),
                section.id ? QString::number(*section.id) : QString()});
}

bool isListed(int s) {
    return numericValue(BookMarks[s].id) > 0;
}

bool isShownInMenu(int s) {
    return !BookMarks[s].text.isEmpty();
}

QString menuCaption(int s) {
    return BookMarks[s].section + u' ' + BookMarks[s].text;
}

std::vector<Bookmark> addedSince(const BookmarkRows& copyAtOpen) {
    std::vector<Bookmark> added;
    for (int s = 0; s < kBookmarkSlots; ++s) {
        if (copyAtOpen[s].text.isEmpty() && !BookMarks[s].text.isEmpty())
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

void saveSlots(QWidget* parent) {
    if (const Status saved = settings::SaveBookmarks(); !saved)
        platform::message(parent, platform::Icon::Exclamation,
                          QStringLiteral("Your bookmarks could not be saved just now; the program tries again when "
                                         "it ends.\r\n\r\n") +
                              saved.error());
}

} // namespace velmo::navigation
