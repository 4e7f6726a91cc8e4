#include "settings/OptionsActions.h"

#include "reader/frmMain.h"
#include "settings/frmoptions.h"

#include <QPointer>

namespace velmo::settings {

void showOptions(reader::frmMain& main) {
    // One dialog at a time: asked for again while it is open, it comes to the front.
    static QPointer<frmoptions> open;
    if (open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    open = new frmoptions(main);
    open->show();
    open->activateWindow();
}

} // namespace velmo::settings
