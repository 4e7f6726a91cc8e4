#pragma once

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::output {

// File, "Export &Notes…": every note of the book, as a list to read, into a text
// file chosen in the Save As dialog.
void exportNotes(session::ReaderWindow& main);

} // namespace velmo::output
