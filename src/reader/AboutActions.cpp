// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/AboutActions.h"

#include "reader/frmAbout.h"
#include "reader/frmMain.h"

namespace velmo::reader {

// Shows frmAbout through main's openWindows(), passing a factory that builds it on main.
void showAbout(reader::frmMain& main) {
    main.openWindows().show<frmAbout>([&main] { return new frmAbout(&main); });
}

} // namespace velmo::reader
