// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmo::session {
class ReaderWindow;
}

// The reader's own work kept safe and seen whole: the daily copy of the notes,
// File › "Restore Notes…" and Tools › "My Notes…".
namespace velmo::output {

// Once a day, when the book opened can be written, a copy of the reader's notes
// goes to the backups folder before anything is written; a copy that cannot be
// made is told, and the reader goes on.
void backUpNotesOnOpen(session::ReaderWindow& main);
void showRestoreNotes(session::ReaderWindow& main);
void showMyNotes(session::ReaderWindow& main);

} // namespace velmo::output
