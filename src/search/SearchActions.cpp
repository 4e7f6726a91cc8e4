#include "search/SearchActions.h"

#include "reader/frmMain.h"

namespace velmo::search {

void cmdFind_Click(reader::frmMain&, int) {}
void txtFind_KeyDown(reader::frmMain&, int) {}
bool SearchCurrentTxtBox(reader::frmMain&, const QString&) { return false; }
void cmdQuery_Click(reader::frmMain&, int) {}
void cmbGoto_Click(reader::frmMain&) {}
void showHeaders(reader::frmMain&) {}
void showNoteSearch(reader::frmMain&) {}

} // namespace velmo::search
