// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::reader {
class frmMain;
}

// The About window (Help, "&About...").
namespace velmo::reader {

void showAbout(reader::frmMain& main);

} // namespace velmo::reader
