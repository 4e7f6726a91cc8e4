/*
 * Shows a window, raises it above the others and asks for the keyboard focus.
 */
#include "navigation/Placement.h"

#include <QWidget>

namespace velmo::navigation {

void showInFront(QWidget *window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace velmo::navigation
