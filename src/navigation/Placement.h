#pragma once

class QWidget;

namespace velmo::navigation {

// Centres a window on the screen: top = (screen height - window height) / 2, and
// likewise across.
void centerOnScreen(QWidget *window);
// Shows a modeless window, or brings it to the front when it is already shown.
void showInFront(QWidget *window);

} // namespace velmo::navigation
