#pragma once

namespace velmo::reader {
class frmMain;
}

// Export and print of the page (the File menu).
namespace velmo::output {

// File, "&Export to Text File".
void ExportText(reader::frmMain& main);
// File, "&Print".
void printPage(reader::frmMain& main);

} // namespace velmo::output
