// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace velmo::session {
class ReaderWindow;
}
namespace velmo::settings {
class Store;
}

// Where the reader was when the program last closed: the section at the top of
// the page, and the window's size and place. Kept in the store's LastPlace, and used
// at start while "Open where I left off" is checked.
namespace velmo::navigation {

class History;

// Notes the section at the top of the page and the window's place (as it stands
// when not maximised, and whether it is) in the store's LastPlace.
void rememberLastPlace(session::ReaderWindow& reader);

// Gives the window its last size and place, unless there is none, the option is
// off, or it would stand off every screen; the window then stays as it is. A place
// larger than the screen that holds its top, or partly off it, is shrunk and moved
// the least so that the window opens whole on that screen.
void restoreWindowPlace(const settings::Store& store, QWidget* window);

// Shows the last section at the top of the page, unless there is none, the option
// is off or the book no longer holds it; the page then stays as it is, and the
// reader is not troubled with it. The move is no jump for Back.
void restoreLastSection(session::ReaderWindow& reader, History& history);

} // namespace velmo::navigation
