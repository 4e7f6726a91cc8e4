// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/OptionsActions.h"

#include "session/ReaderWindow.h"
#include "settings/frmoptions.h"

namespace velmo::settings {

void showOptions(session::ReaderWindow& main) {
    // One dialog at a time: asked for again while it is open, it comes to the front.
    main.openWindows().show<frmoptions>([&main] { return new frmoptions(main); });
}

} // namespace velmo::settings
