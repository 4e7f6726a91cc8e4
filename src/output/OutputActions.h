#pragma once

namespace velmo::session {
class ReaderWindow;
}

// Export and print of the page (the File menu).
namespace velmo::output {

// File, "&Export to Text File".
void ExportText(session::ReaderWindow& main);
// File, "&Print".
void printPage(session::ReaderWindow& main);

} // namespace velmo::output
