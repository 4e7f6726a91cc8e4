#include "feast/FeastActions.h"

#include "feast/frmFeast.h"
#include "platform/Placement.h"
#include "reader/frmMain.h"

namespace velmo::feast {

void showFeastWizard(reader::frmMain& main) {
    // One wizard at a time: shown again while open, it only comes forward.
    static QPointer<frmFeast> wizard;
    platform::showOnce(wizard, &main, [&main] { return new frmFeast(main); });
}

} // namespace velmo::feast
