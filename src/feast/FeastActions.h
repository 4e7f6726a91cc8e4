// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::session {
class ReaderWindow;
}

// The feast preparation wizard (Tools, "&Feast Preparation Wizard...").
namespace velmo::feast {

void showFeastWizard(session::ReaderWindow& main);

} // namespace velmo::feast
