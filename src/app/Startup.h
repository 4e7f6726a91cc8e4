// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace velmo::reader {
class frmMain;
}
namespace velmo::session {
struct State;
}
namespace velmo::settings {
class Store;
}

namespace velmo::app {

// The program's start: the fixed tables of state, the settings read into store, the splash window
// painted, then the main window over state loaded (which closes the splash) and
// shown on its first page. Empty when the program must end at once; the reader has
// been told why.
std::unique_ptr<reader::frmMain> startProgram(session::State& state, settings::Store& store);

} // namespace velmo::app
