#include "app/Startup.h"
#include "platform/Services.h"
#include "reader/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    velmo::platform::install(velmo::platform::makeQtServices());
    const auto main = velmo::app::startProgram();
    if (!main)
        return 1;
    return app.exec();
}
