#pragma once

#include <QString>

namespace velmo::reader {
class frmMain;
}

// Export and print of the page (the File menu).
namespace velmo::output {

// The file name last chosen in a Save As dialog of this run, offered again by the next one.
inline QString LastSaveName;

// File, "&Export to Text File".
void ExportText(reader::frmMain& main);
// File, "&Print".
void printPage(reader::frmMain& main);

} // namespace velmo::output
