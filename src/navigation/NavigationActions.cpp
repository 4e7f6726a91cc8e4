#include "navigation/NavigationActions.h"

#include "reader/frmMain.h"

namespace velmo::navigation {

void showGotoPage(reader::frmMain&) {}
void mnuBookMark_Click(reader::frmMain&, int) {}
void CreateMenu(reader::frmMain&) {}

} // namespace velmo::navigation
