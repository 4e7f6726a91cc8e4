#include "search/WindowPlacement.h"

#include "platform/Activation.h"
#include "platform/Services.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace velmo::search {

namespace {
constexpr const char* kKeepsInFront = "velmoKeepsInFront";

QSize screenSize() {
    return platform::services().screen->sizePixels();
}

QSize outerSize(const QWidget* window) {
    // Before the first show the frame is not known yet; the window's own size serves.
    const QRect frame = window->frameGeometry();
    return frame.isValid() && window->isVisible() ? frame.size() : window->size();
}

bool activeWindowKeepsInFront() {
    const QWindow* focused = QGuiApplication::focusWindow();
    if (!focused)
        return false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == focused)
            return w->property(kKeepsInFront).toBool();
    }
    return false;
}
} // namespace

void centerOnScreen(QWidget* window) {
    const QSize screen = screenSize();
    const QSize outer = outerSize(window);
    window->move(std::max(0, (screen.width() - outer.width()) / 2),
                 std::max(0, (screen.height() - outer.height()) / 2));
}

void placeTopRight(QWidget* window) {
    const QSize screen = screenSize();
    window->move(std::max(0, screen.width() - outerSize(window).width()), 0);
}

void markKeepsInFront(QWidget* window) {
    window->setProperty(kKeepsInFront, true);
}

void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

void keepInFront(QWidget* window, std::function<void()> comeBack) {
    markKeepsInFront(window);
    platform::onOtherWindowActivated(window, [window, comeBack = std::move(comeBack)] {
        if (QApplication::activeModalWidget() || activeWindowKeepsInFront())
            return;
        // Not inside the activation change itself: the window manager finishes it first.
        QTimer::singleShot(0, window, [window, comeBack] {
            if (!window->isVisible() || QApplication::activeModalWidget() || QApplication::activeWindow() == window ||
                activeWindowKeepsInFront())
                return;
            comeBack();
        });
    });
}

} // namespace velmo::search
