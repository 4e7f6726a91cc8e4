// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

namespace velmo::app {

// Runs end, on the interface thread, when the program is told to end from outside:
// SIGTERM or SIGHUP (a shutdown, a closed terminal, a session's end), or the desktop
// session's request to save its programs' data (QGuiApplication::commitDataRequest).
// Lasts as long as owner.
void endOnSessionEnd(QObject* owner, std::function<void()> end);

} // namespace velmo::app
