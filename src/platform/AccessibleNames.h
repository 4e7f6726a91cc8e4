// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmo::platform {

// Screen readers read a control by its accessible name. Qt names buttons by their caption and a text box by
// its buddy label or its frame's title; the controls it leaves unnamed (a list, a drop-down list that it would
// read by its shown entry, a control of a dialog outside any frame) are named, when they are first shown, by
// what labels them on the screen: the title of their frame or, in a dialog, the dialog's title. The one
// instruction a frame shows, if any, becomes the description of its text boxes and lists. A window with
// several such controls in one frame names them itself. The captions stay as they are.
void nameControlsWhenShown();

} // namespace velmo::platform
