#include "feast/FeastActions.h"

#include "reader/frmMain.h"

namespace velmo::feast {

void showFeastWizard(reader::frmMain&) {}

} // namespace velmo::feast
