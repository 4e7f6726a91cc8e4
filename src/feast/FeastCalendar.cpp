#include "feast/FeastCalendar.h"

namespace velmo::feast {

void InitLookupTables() {}

} // namespace velmo::feast
