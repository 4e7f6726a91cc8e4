/*
 * Clears the shared flags and query texts; FeastText keeps one empty entry, not none.
 */
#include "app/Globals.h"

namespace velmo::app {

void resetSharedState() {
    RecordFound = false;
    PageSeekActive = false;
    ScreenBusy = false;
    SuppressLocate = false;
    QueryActive = false;
    QueryText.fill(QString());
    FeastText = QStringList{QString()};
}

} // namespace velmo::app
