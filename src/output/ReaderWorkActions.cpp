// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ReaderWorkActions.h"

#include "data/store/NoteBackups.h"
#include "output/frmMyNotes.h"
#include "output/frmRestoreNotes.h"
#include "platform/Services.h"
#include "session/ReaderWindow.h"

namespace velmo::output {

// Runs the daily copy of the notes when a book opens and shows the two windows for the reader's
// notes. A failed copy ends in a message and nothing is returned, so the caller carries on with
// the open book either way.
void backUpNotesOnOpen(session::ReaderWindow& main) {
    const auto book = main.book();
    if (!book || book->isReadOnly())
        return;
    // The day comes from the clock service and only the time of day from the system, so the
    // once-a-day rule follows the service's date.
    const QDateTime now(platform::services().clock->today(), QTime::currentTime());
    if (const auto made = data::backUpOncePerDay(*book, data::backupFolder(), now); !made)
        platform::message(main.widget(), platform::Icon::Exclamation,
                          QStringLiteral("%1\nYour notes are in the book as before; the copy is tried again the "
                                         "next time the book is opened on another day.")
                              .arg(made.error()));
}

void showRestoreNotes(session::ReaderWindow& main) {
    main.openWindows().show<frmRestoreNotes>([&main] {
        auto* made = new frmRestoreNotes(main, data::backupFolder());
        made->load();
        return made;
    });
}

void showMyNotes(session::ReaderWindow& main) {
    // The constructor leaves the list and the count empty, so load must run before the form is
    // handed back.
    main.openWindows().show<frmMyNotes>([&main] {
        auto* made = new frmMyNotes(main);
        made->load();
        return made;
    });
}

} // namespace velmo::output
