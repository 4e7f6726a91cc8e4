#pragma once

#include <QString>

namespace velmo::reader {
class frmMain;
}

// The Options dialog (Tools, "&Options...").
namespace velmo::settings {

void showOptions(reader::frmMain& main);

} // namespace velmo::settings
