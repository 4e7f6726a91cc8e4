#pragma once

namespace velmo::reader {
class frmMain;
}

namespace velmo::output {

// File, "Export &Notes…": every note of the book, as a list to read, into a text
// file chosen in the Save As dialog.
void exportNotes(reader::frmMain& main);

} // namespace velmo::output
