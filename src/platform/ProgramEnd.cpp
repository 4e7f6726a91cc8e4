// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramEnd.h"

#include <QCoreApplication>

namespace velmo::platform {

namespace {
std::function<void(int)>& ending() {
    static std::function<void(int)> end;
    return end;
}
} // namespace

void endProgram(int exitCode) {
    if (ending()) {
        ending()(exitCode);
        return;
    }
    // exit() rather than quit(): quit() would first ask every window to close.
    QCoreApplication::exit(exitCode);
}

void setProgramEnd(std::function<void(int)> end) {
    ending() = std::move(end);
}

} // namespace velmo::platform
