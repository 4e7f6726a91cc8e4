// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

namespace velmo::session {
struct State;
}

namespace velmo::feast {

inline constexpr int kFeastCount = 19;

// Fills the state's FeastName, FeastDate and PartName and lowers PageSeekActive
// and SuppressLocate; running it twice leaves the same state.
void InitLookupTables(session::State& state);

// Feast i (1 to 19) as the reader sees it: "Splendor (March 21)".
QString feastLabel(int i);

// The day of feast i (1 to 19) in the given year.
QDate feastDay(int i, int year);

// The feast the wizard proposes on a day (1 to 19): the last feast in table order
// that was yesterday, is today or falls within the next 18 days of the same year;
// Loftiness when none is.
int currentFeast(QDate today);

} // namespace velmo::feast
