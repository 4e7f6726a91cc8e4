#include "reader/AboutActions.h"

#include "reader/frmAbout.h"
#include "reader/frmMain.h"

#include <QPointer>

namespace velmo::reader {

namespace {
QPointer<frmAbout> openAbout;
} // namespace

void showAbout(reader::frmMain& main) {
    // A window shown again while it exists comes to the front; otherwise a fresh one opens.
    if (openAbout) {
        openAbout->raise();
    } else {
        openAbout = new frmAbout(&main);
        openAbout->show();
    }
    openAbout->activateWindow();
}

} // namespace velmo::reader
