// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::session {
class ReaderWindow;
}

// What the main window's find bar, query and go-to frames and menus call.
namespace velmo::search {

// Selects a further occurrence of locate on the page shown.
bool SearchCurrentTxtBox(session::ReaderWindow& main, const QString& locate);
// cmdQuery index 0 shows the query dialog, 1 runs UnQuery.
void cmdQuery_Click(session::ReaderWindow& main, int index);
// The choice made in cmbGoto: the section of that label.
void cmbGoto_Click(session::ReaderWindow& main, const QString& choice);
// The headers index (the "&Headers" button and View, "&Headers Index...").
void showHeaders(session::ReaderWindow& main);
// The note search window (Tools, "&Find Your Note..." after the note panel is shown).
void showNoteSearch(session::ReaderWindow& main);

} // namespace velmo::search
