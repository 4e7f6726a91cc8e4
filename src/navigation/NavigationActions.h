// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

class QAction;

namespace velmo::session {
class ReaderWindow;
}
namespace velmo::settings {
class Store;
}

// What the main window's Tools and BookMark menus call for go to page and bookmarks.
namespace velmo::navigation {

// Tools, "&Goto Page...".
void showGotoPage(session::ReaderWindow& main);
// BookMark menu: 0 add, 1 edit/remove, 3 to 11 go to the bookmark in slot index - 3.
void runBookmarkMenuItem(session::ReaderWindow& main, int index);
// BookMark, "&Organise Bookmarks…".
void showOrganiseBookmarks(session::ReaderWindow& main);
// Rebuilds BookMark menu items 3 to 11 from the slots (the items 0 to 11 of the menu's array).
void CreateMenu(const settings::Store& store, const std::array<QAction*, 12>& mnuBookMark);

} // namespace velmo::navigation
