// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/FeastActions.h"

#include "feast/frmFeast.h"
#include "session/ReaderWindow.h"

namespace velmo::feast {

void showFeastWizard(session::ReaderWindow& main) {
    // One wizard at a time: shown again while open, it only comes forward.
    main.openWindows().show<frmFeast>([&main] { return new frmFeast(main); });
}

} // namespace velmo::feast
