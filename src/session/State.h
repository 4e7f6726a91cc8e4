// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <utility>

namespace velmo::session {

// What the windows of one run share: made at start by the program, which owns it,
// and handed to the main window; each piece is written by the windows that own it
// and read by the others. A fresh State is the state of a fresh start.
struct State final {
    // Raised at the start of every reposition; lowered when a find fails during a page probe.
    bool RecordFound = false;
    // Raised while a page jump probes pages: a failed find then shows nothing and redraws nothing.
    bool PageSeekActive = false;
    // Raised while the page text is assembled, or while the headers index walks the cursor.
    bool ScreenBusy = false;
    // Raised while the program itself changes the section list's choice.
    bool SuppressLocate = false;
    // Raised while the book cursor holds the rows of a query.
    bool QueryActive = false;

    // The query dialog's seven texts, kept for the run.
    std::array<QString, 7> QueryText;

    // The reading font's size as the reader last chose it in Options in this run; 0 until then.
    int chosenFontSize = 0;

    // Filled by InitLookupTables; element 0 is unused so that the numbers match the feast table.
    std::array<QString, 20> FeastName;
    std::array<QString, 20> FeastDate;
    std::array<QString, 3> PartName;

    // The gathered feast writings; element 0 is always empty.
    QStringList FeastText{QString()};
};

// Raises one of the state's flags for as long as it lives: whichever way the scope
// is left, the flag goes back to what it was (lowered, unless an outer guard holds
// it raised).
class Raised final {
public:
    explicit Raised(bool& flag) : m_flag(flag), m_before(std::exchange(flag, true)) {}
    ~Raised() { m_flag = m_before; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

} // namespace velmo::session
