// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "platform/AccessibleNames.h"
#include "platform/Services.h"
#include "reader/frmMain.h"
#include "session/State.h"
#include "settings/Settings.h"
#include "velmo/BuildInfo.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

const char* const kHelp = "Usage: velmo [--version | --help]\n"
                          "\n"
                          "Opens the Velmo reader on the book velmo.mdb, looked for first in\n"
                          "~/.local/share/velmo/ ($XDG_DATA_HOME/velmo/). See velmo(1).\n";

} // namespace

int main(int argc, char* argv[]) {
    // Answered before the application starts, so they need no display and open no window.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velmo %s\n", velmo::kVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(velmo::kVersion));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(velmo::kAppId));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(velmo::kAppId)));
    velmo::platform::install(velmo::platform::makeQtServices());
    velmo::platform::nameControlsWhenShown();
    // The state the windows share and the settings store live as long as the program.
    velmo::session::State state;
    velmo::settings::Store store;
    const auto main = velmo::app::startProgram(state, store);
    if (!main)
        return 1;
    return app.exec();
}
