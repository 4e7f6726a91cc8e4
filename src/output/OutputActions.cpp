#include "output/OutputActions.h"

#include "reader/frmMain.h"

namespace velmo::output {

void ExportText(reader::frmMain&) {}
void printPage(reader::frmMain&) {}

} // namespace velmo::output
