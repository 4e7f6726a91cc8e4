// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"
#include "settings/Settings.h"

#include <QString>

class QWidget;

#include <array>
#include <optional>
#include <vector>

// The bookmark slots of the store: ten of four values each. Slots 0 to 8 are
// offered to the reader; slot 9 is read and written with the others but never used.
namespace velmo::navigation {

inline constexpr int kBookmarkSlots = 9;

using settings::Bookmark;

using BookmarkRows = std::array<Bookmark, kBookmarkSlots>;

Bookmark slot(const settings::Store& store, int s);
void setSlot(settings::Store& store, int s, const Bookmark& bookmark);
// The usable slots as they stand.
BookmarkRows usableSlots(const settings::Store& store);

// The label a bookmark keeps of its section: roman without surrounding blanks, or
// one blank when the section has none.
QString sectionLabel(const data::Section& section);
// A number as the ID and page slots hold it ("57", "-1").
QString numberText(double value);

// The lowest usable slot whose description is empty; none when all nine are taken.
std::optional<int> freeSlot(const settings::Store& store);
// Stores a bookmark of section in slot s; the description is kept without surrounding blanks.
void fillSlot(settings::Store& store, int s, const QString& description, const data::Section& section);

// A slot is listed in the Edit window when its ID reads as a number above 0.
bool isListed(const settings::Store& store, int s);
// A slot has a menu item when its description is not empty.
bool isShownInMenu(const settings::Store& store, int s);
// "XII My favourite passage": the section label, a blank and the description.
QString menuCaption(const settings::Store& store, int s);

// The bookmarks stored since the Edit window took its copy of the slots: a slot
// whose description was empty then and is not empty now.
std::vector<Bookmark> addedSince(const settings::Store& store, const BookmarkRows& copyAtOpen);

// The Edit window's Ok: every usable slot is cleared (ID -1) and the rows whose
// description is not empty are packed from slot 0 in their order, followed by
// the bookmarks added while the window was open, as far as the nine slots go.
void packRows(settings::Store& store, const BookmarkRows& rows, const std::vector<Bookmark>& added);

// Writes the slots into the settings file at once, as they have changed; one that
// cannot be written is told of over parent (the slots are written again at the end).
void saveSlots(const settings::Store& store, QWidget* parent);

} // namespace velmo::navigation
