#include "reader/AboutActions.h"

#include "reader/frmMain.h"

namespace velmo::reader {

void showAbout(reader::frmMain&) {}

} // namespace velmo::reader
