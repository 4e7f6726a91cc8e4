// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Section.h"

#include <vector>

class QWidget;

namespace velmo::session {
class ReaderWindow;
}
namespace velmo::settings {
class Store;
}

namespace velmo::output {

// File, "Export &Notes…": every note of the book, as a list to read, into a text
// file chosen in the Save As dialog.
void exportNotes(session::ReaderWindow& main);
// The Save As of Export Notes, for the notes of sections (My Notes' list, say).
void saveNotesAs(settings::Store& store, QWidget* parent, const std::vector<data::Section>& sections);

} // namespace velmo::output
