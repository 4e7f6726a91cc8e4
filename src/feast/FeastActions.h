#pragma once

#include <QString>

namespace velmo::reader {
class frmMain;
}

// The feast preparation wizard (Tools, "&Feast Preparation Wizard...").
namespace velmo::feast {

void showFeastWizard(reader::frmMain& main);

} // namespace velmo::feast
