#include "settings/OptionsActions.h"

#include "platform/Placement.h"
#include "reader/frmMain.h"
#include "settings/frmoptions.h"

namespace velmo::settings {

void showOptions(reader::frmMain& main) {
    // One dialog at a time: asked for again while it is open, it comes to the front.
    static QPointer<frmoptions> options;
    platform::showOnce(options, &main, [&main] { return new frmoptions(main); });
}

} // namespace velmo::settings
