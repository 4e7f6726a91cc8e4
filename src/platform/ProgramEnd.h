// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace velmo::platform {

// Ends the program at once: the event loop stops, every window still open goes
// with the program without running its own closing steps, and no further events
// are handled.
void endProgram(int exitCode = 0);

// Puts another ending in place (tests record the end instead of stopping); an
// empty function restores the real one.
void setProgramEnd(std::function<void(int)> end);

} // namespace velmo::platform
