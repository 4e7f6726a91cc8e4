#pragma once

#include <QString>

namespace velmo::reader {
class frmMain;
}

// What the main window's find bar, query buttons, section list and menus call.
namespace velmo::search {

// cmdFind index 0 Next, 1 Previous, 2 First, 3 Last.
void cmdFind_Click(reader::frmMain& main, int index);
// Key down in txtFind: Enter presses Next; every key clears the highlight.
void txtFind_KeyDown(reader::frmMain& main, int key);
// Selects a further occurrence of locate on the page shown.
bool SearchCurrentTxtBox(reader::frmMain& main, const QString& locate);
// cmdQuery index 0 shows the query dialog, 1 runs UnQuery.
void cmdQuery_Click(reader::frmMain& main, int index);
// A choice in cmbGoto.
void cmbGoto_Click(reader::frmMain& main);
// The headers index (the "&Headers" button and View, "&Headers Index...").
void showHeaders(reader::frmMain& main);
// The note search window (Tools, "&Find Your Note..." after the note panel is shown).
void showNoteSearch(reader::frmMain& main);

} // namespace velmo::search
