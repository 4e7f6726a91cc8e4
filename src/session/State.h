#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The program's shared state: created at start, alive for the whole run, written
// by the windows that own each piece and read by the others.
namespace velmo::app {

// Raised at the start of every reposition; lowered when a find fails during a page probe.
inline bool RecordFound = false;
// Raised while a page jump probes pages: a failed find then shows nothing and redraws nothing.
inline bool PageSeekActive = false;
// Raised while the page text is assembled, or while the headers index walks the cursor.
inline bool ScreenBusy = false;
// Raised while the program itself changes the section list's choice.
inline bool SuppressLocate = false;
// Raised while the book cursor holds the rows of a query.
inline bool QueryActive = false;

// The query dialog's seven texts, kept for the run.
inline std::array<QString, 7> QueryText;

// Filled by InitLookupTables; element 0 is unused so that the numbers match the feast table.
inline std::array<QString, 20> FeastName;
inline std::array<QString, 20> FeastDate;
inline std::array<QString, 3> PartName;

// The gathered feast writings; element 0 is always empty.
inline QStringList FeastText{QString()};

// Back to the state of a fresh start (tests begin every case here).
void resetSharedState();

} // namespace velmo::app
