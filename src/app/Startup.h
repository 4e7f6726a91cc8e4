#pragma once

#include <memory>

namespace velmo::reader {
class frmMain;
}

namespace velmo::app {

// The program's start: the fixed tables, the settings, the splash window painted,
// then the main window loaded (which closes the splash) and shown on its first page.
// Empty when the program must end at once; the reader has been told why.
std::unique_ptr<reader::frmMain> startProgram();

} // namespace velmo::app
