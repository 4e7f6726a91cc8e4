// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace velmo::platform {

// Runs handler each time another window of the program becomes the active window
// while window is shown, once window itself has been active. Switching to another application does not count, and
// neither do the dialogs and message boxes that window itself opened.
void onOtherWindowActivated(QWidget* window, std::function<void()> handler);

} // namespace velmo::platform
