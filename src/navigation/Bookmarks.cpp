// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/Bookmarks.h"

#include "navigation/NumericText.h"
#include "platform/Services.h"
#include "settings/Settings.h"

namespace velmo::navigation {

// Keeps bookmarks in the fixed slots of the settings store, where an empty description marks a
// slot as free. A new bookmark goes through freeSlot and then fillSlot. An edit works on the copy
// from usableSlots: addedSince compares that copy with the store and has to run before packRows,
// which overwrites the slots. These functions change the store in memory, and saveSlots is the
// step that writes it out.
Bookmark slot(const settings::Store& store, int s) {
    return store.BookMarks[s];
}

void setSlot(settings::Store& store, int s, const Bookmark& bookmark) {
    store.BookMarks[s] = bookmark;
}

BookmarkRows usableSlots(const settings::Store& store) {
    BookmarkRows rows;
    for (int s = 0; s < kBookmarkSlots; ++s)
        rows[s] = slot(store, s);
    return rows;
}

// A label that is present but blank trims to an empty string; the single blank stands only for a
// missing one.
QString sectionLabel(const data::Section& section) {
    return section.roman ? section.roman->trimmed() : QStringLiteral(" ");
}

// Fifteen digits keep a large whole number in plain form: 1234567 stays "1234567", where the
// default six would give "1.23457e+06".
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

std::optional<int> freeSlot(const settings::Store& store) {
    for (int s = 0; s < kBookmarkSlots; ++s) {
        if (store.BookMarks[s].text.isEmpty())
            return s;
    }
    return std::nullopt;
}

void fillSlot(settings::Store& store, int s, const QString& description, const data::Section& section) {
    // A missing page or ID is stored as an empty text. A description of blanks alone trims to
    // nothing, so the slot still counts as free.
    setSlot(store, s,
            {description.trimmed(), sectionLabel(section), section.page ? QString::number(*section.page) : QString(),
             section.id ? QString::number(*section.id) : QString()});
}

bool isListed(const settings::Store& store, int s) {
    return numericValue(store.BookMarks[s].id) > 0;
}

bool isShownInMenu(const settings::Store& store, int s) {
    return !store.BookMarks[s].text.isEmpty();
}

QString menuCaption(const settings::Store& store, int s) {
    return store.BookMarks[s].section + u' ' + store.BookMarks[s].text;
}

std::vector<Bookmark> addedSince(const settings::Store& store, const BookmarkRows& copyAtOpen) {
    std::vector<Bookmark> added;
    for (int s = 0; s < kBookmarkSlots; ++s) {
        // Only the change from empty to filled counts; a slot that was already filled and now
        // holds other text is not reported.
        if (copyAtOpen[s].text.isEmpty() && !store.BookMarks[s].text.isEmpty())
            added.push_back(slot(store, s));
    }
    return added;
}

void packRows(settings::Store& store, const BookmarkRows& rows, const std::vector<Bookmark>& added) {
    const Bookmark cleared{QString(), QString(), QString(), QStringLiteral("-1")};
    int j = 0;
    for (int x = 0; x < kBookmarkSlots; ++x) {
        setSlot(store, x, cleared);
        // Since j never exceeds x, a row lands in a slot that is already cleared and is not
        // cleared again. With rows 0 and 2 filled, row 2 goes to slot 1 and slot 2 stays cleared.
        if (!rows[x].text.isEmpty())
            setSlot(store, j++, {rows[x].text, rows[x].section, rows[x].page, numberText(numericValue(rows[x].id))});
    }
    for (const Bookmark& bookmark : added) {
        if (j >= kBookmarkSlots)
            break;
        setSlot(store, j++, bookmark);
    }
}

void saveSlots(const settings::Store& store, QWidget* parent) {
    if (const Status saved = store.SaveBookmarks(); !saved)
        platform::message(parent, platform::Icon::Exclamation,
                          QStringLiteral("Your bookmarks could not be saved just now; the program tries again when "
                                         "it ends.\r\n\r\n") +
                              saved.error());
}

} // namespace velmo::navigation
