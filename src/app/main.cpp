#include "platform/Services.h"
#include "reader/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    velmo::platform::install(velmo::platform::makeQtServices());
    velmo::reader::frmMain main;
    if (!main.load())
        return 1;
    main.show();
    return app.exec();
}
