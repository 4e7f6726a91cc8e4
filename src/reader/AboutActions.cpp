// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/AboutActions.h"

#include "platform/Placement.h"
#include "reader/frmAbout.h"
#include "reader/frmMain.h"

namespace velmo::reader {

void showAbout(reader::frmMain& main) {
    static QPointer<frmAbout> about;
    platform::showOnce(about, &main, [&main] { return new frmAbout(&main); });
}

} // namespace velmo::reader
