#include "platform/Activation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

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
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window,
                     [window, handler = std::move(handler)](QWindow* focused) {
                         if (!focused || !window->isVisible())
                             return;
                         const QWindow* own = window->windowHandle();
                         if (!own || openedBy(focused, own))
                             return;
                         handler();
                     });
}

} // namespace velmo::platform
