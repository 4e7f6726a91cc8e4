#include "navigation/Placement.h"

#include "platform/Services.h"

#include <QWidget>

namespace velmo::navigation {

void centerOnScreen(QWidget *window) {
    const QSize screen = platform::services().screen->sizePixels();
    window->move((screen.width() - window->width()) / 2, (screen.height() - window->height()) / 2);
}

void showInFront(QWidget *window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace velmo::navigation
