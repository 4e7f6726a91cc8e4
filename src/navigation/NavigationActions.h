// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::session {
class ReaderWindow;
}

// What the main window's Tools and BookMark menus call for go to page and bookmarks.
namespace velmo::navigation {

// Tools, "&Goto Page...".
void showGotoPage(session::ReaderWindow& main);
// BookMark menu: 0 add, 1 edit/remove, 3 to 11 go to the bookmark in slot index - 3.
void runBookmarkMenuItem(session::ReaderWindow& main, int index);
// BookMark, "&Organise Bookmarks…".
void showOrganiseBookmarks(session::ReaderWindow& main);
// Rebuilds BookMark menu items 3 to 11 from the slots.
void CreateMenu(session::ReaderWindow& main);

} // namespace velmo::navigation
