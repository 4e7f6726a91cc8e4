// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmo::session {
class ReaderWindow;
}

// Export and print of the page (the File menu).
namespace velmo::output {

// File, "&Export to Text File".
void ExportText(session::ReaderWindow& main);
// File, "&Print".
void printPage(session::ReaderWindow& main);
// File, "Print &Range…".
void showPrintRange(session::ReaderWindow& main);
// What File, "&Print" prints: the page text and the citation of its page.
QString printedPage(session::ReaderWindow& main);

} // namespace velmo::output
