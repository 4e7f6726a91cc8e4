#include "app/JetStartup.h"

namespace velmo::app {

bool offerJetConversion(QWidget*, const QString&) { return false; }

} // namespace velmo::app
