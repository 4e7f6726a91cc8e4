#include "navigation/CopyActions.h"

#include "reader/frmMain.h"

namespace velmo::navigation {

void copySelection(reader::frmMain&) {}
void showTempWindow(reader::frmMain&) {}

} // namespace velmo::navigation
