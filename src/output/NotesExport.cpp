// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/NotesExport.h"

#include "data/store/Notes.h"
#include "output/SaveDialog.h"
#include "platform/Services.h"
#include "platform/TextFile.h"
#include "session/ReaderWindow.h"

#include <QDir>

namespace velmo::output {

using platform::Icon;

// Exports the book's notes to a text file in two stages. exportNotes() saves the note being typed,
// reads the noted sections and stops with a message if that fails or there are none; saveNotesAs()
// then asks for a path, checks it and writes. The second stage takes any list of sections, so it
// can be called alone.
void exportNotes(session::ReaderWindow& main) {
    const auto book = main.book();
    if (!book)
        return;
    // The note being typed is part of the list; a note that cannot be saved is told of by the note panel.
    main.saveNote();
    const auto noted = data::notedSections(*book);
    if (!noted) {
        platform::message(main.widget(), Icon::Exclamation,
                          QStringLiteral("Your notes could not be read from the book.\n%1").arg(noted.error()));
        return;
    }
    if (noted->empty()) {
        platform::message(main.widget(), Icon::Information,
                          QStringLiteral("The book holds no notes yet, so there are none to export."));
        return;
    }
    saveNotesAs(main.store(), main.widget(), *noted);
}

void saveNotesAs(settings::Store& store, QWidget* parent, const std::vector<data::Section>& sections) {
    // No value means that no file was chosen, and the export ends without a message.
    const std::optional<QString> chosen = saveTextFileAs(store, parent, QStringLiteral("Save your notes as text"));
    if (!chosen)
        return;
    if (!overwriteAgreed(parent, *chosen))
        return;
    // The text is put together only once the path is settled, and success is not announced.
    if (const Status written = platform::writeTextFile(*chosen, data::notesText(sections)); !written)
        platform::message(parent, Icon::Exclamation,
                          QStringLiteral("Your notes could not be saved to %1.\n%2")
                              .arg(QDir::toNativeSeparators(*chosen), written.error()));
}

} // namespace velmo::output
