#pragma once

class QWidget;

namespace velmo::navigation {

// Shows a modeless window, or brings it to the front when it is already shown.
void showInFront(QWidget *window);

} // namespace velmo::navigation
