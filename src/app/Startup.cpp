#include "app/Startup.h"

#include "app/frmSplash.h"
#include "feast/FeastCalendar.h"
#include "reader/frmMain.h"
#include "settings/Settings.h"

#include <QCoreApplication>

namespace velmo::app {

std::unique_ptr<reader::frmMain> startProgram() {
    feast::InitLookupTables();
    settings::LoadSettings();
    showSplash();
    // The splash is painted before the slower work begins.
    QCoreApplication::processEvents();
    auto main = std::make_unique<reader::frmMain>();
    if (!main->load()) {
        closeSplash();
        return nullptr;
    }
    main->show();
    return main;
}

} // namespace velmo::app
