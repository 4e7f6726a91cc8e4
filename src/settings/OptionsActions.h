// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::session {
class ReaderWindow;
}

// The Options dialog (Tools, "&Options...").
namespace velmo::settings {

void showOptions(session::ReaderWindow& main);

} // namespace velmo::settings
