#pragma once

#include <QString>

namespace velmo::reader {
class frmMain;
}

// Copy from the page and the temporary window.
namespace velmo::navigation {

// Edit, "&Copy".
void copySelection(reader::frmMain& main);
// View, "&This text in new window...".
void showTempWindow(reader::frmMain& main);

} // namespace velmo::navigation
