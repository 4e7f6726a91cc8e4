#pragma once

#include <QDate>
#include <QString>

namespace velmo::feast {

// Fills FeastName, FeastDate and PartName and lowers PageSeekActive and
// SuppressLocate; running it twice leaves the same state.
void InitLookupTables();

} // namespace velmo::feast
