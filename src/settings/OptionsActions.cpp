#include "settings/OptionsActions.h"

#include "reader/frmMain.h"

namespace velmo::settings {

void showOptions(reader::frmMain&) {}

} // namespace velmo::settings
