#include "feast/FeastActions.h"

#include "feast/frmFeast.h"
#include "reader/frmMain.h"

#include <QPointer>

namespace velmo::feast {

void showFeastWizard(reader::frmMain& main) {
    // One wizard at a time: shown again while open, it only comes forward.
    static QPointer<frmFeast> wizard;
    if (!wizard)
        wizard = new frmFeast(main);
    wizard->showNormal();
    wizard->raise();
    wizard->activateWindow();
}

} // namespace velmo::feast
