// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Activation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace velmo::platform {

namespace {
bool openedBy(const QWindow* candidate, const QWindow* owner) {
    for (const QWindow* w = candidate; w; w = w->transientParent()) {
        if (w == owner)
            return true;
    }
    return false;
}
} // namespace

void onOtherWindowActivated(QWidget* window, std::function<void()> handler) {
    // A menu that closes as the window opens hands the focus back to the main window
    // before the new window is first activated; only leaving it after it has been
    // active counts.
    auto hasBeenActive = std::make_shared<bool>(false);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window,
                     [window, hasBeenActive, handler = std::move(handler)](QWindow* focused) {
                         if (!focused || !window->isVisible())
                             return;
                         const QWindow* own = window->windowHandle();
                         if (!own)
                             return;
                         if (openedBy(focused, own)) {
                             *hasBeenActive = true;
                             return;
                         }
                         if (*hasBeenActive)
                             handler();
                     });
}

} // namespace velmo::platform
